// "VORN Gestures" as the program against the real daemon: started before the daemon it keeps
// retrying and connects soon after the daemon comes up; each terminating signal ends it with
// status 0. Its command lines: the installer modes end with status 0 after their work, "-phase2"
// alone starts the app, help prints the usage and a word it does not take ends it with 2, both
// with nothing installed or removed.

#include "daemonprocess.h"
#include "librarytarget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {
// The app retries every 3 s; the rest is room for delivering the connection under load.
const int kConnectWithinMs = 3000 + 1500;
const char kConnected[] = "Initializing gesture actions...";
// The controller's word that the link found no daemon: the app runs.
const char kNotConnected[] = "Received event that VORN connection has closed, but connection is not open";

QString program()
{
    return QStringLiteral(VORN_GESTURES_PATH);
}
} // namespace

class TestGesturesAppProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void waitsForTheDaemon();
    void signalsEndItWithZero_data();
    void signalsEndItWithZero();
    void commandLines_data();
    void commandLines();

private:
    void start(QProcess& app);
    // Waits until the app's merged output holds the text; its output so far goes to seen.
    static bool waitForOutput(QProcess& app, const QByteArray& text, int timeoutMs, QByteArray& seen);

    QTemporaryDir theHome;
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestGesturesAppProgram::initTestCase()
{
    QVERIFY(theHome.isValid());
    QFile::setPermissions(theHome.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    theDaemon.reset(new DaemonProcess);
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QVERIFY(LibraryTarget::prepare(*theDaemon));
}

void TestGesturesAppProgram::cleanupTestCase()
{
    if (theDaemon && theDaemon->isRunning())
        QVERIFY(theDaemon->stop());
}

void TestGesturesAppProgram::start(QProcess& app)
{
    QProcessEnvironment environment = LibraryTarget::environment(*theDaemon);
    environment.insert("HOME", theHome.path());
    environment.insert("XDG_CONFIG_HOME", theHome.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", theHome.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DISPLAY");
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(program(), QStringList());
    QVERIFY(app.waitForStarted(10000));
}

bool TestGesturesAppProgram::waitForOutput(QProcess& app, const QByteArray& text, int timeoutMs, QByteArray& seen)
{
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(text) && timer.elapsed() < timeoutMs && app.state() == QProcess::Running) {
        app.waitForReadyRead(50);
        seen += app.readAll();
    }
    return seen.contains(text);
}

void TestGesturesAppProgram::waitsForTheDaemon()
{
    QVERIFY(!theDaemon->isRunning());
    QProcess app;
    start(app);
    QByteArray seen;
    // Two of its retries pass without a daemon; it is still there, not connected.
    QVERIFY(!waitForOutput(app, kConnected, 6500, seen));
    QCOMPARE(app.state(), QProcess::Running);

    QVERIFY(theDaemon->start());
    QElapsedTimer sinceDaemon;
    sinceDaemon.start();
    QVERIFY2(waitForOutput(app, kConnected, 15000, seen), seen.constData());
    QVERIFY2(sinceDaemon.elapsed() <= kConnectWithinMs, qPrintable(QString::number(sinceDaemon.elapsed())));

    app.terminate();
    QVERIFY(app.waitForFinished(10000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
}

void TestGesturesAppProgram::signalsEndItWithZero_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGQUIT") << SIGQUIT;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestGesturesAppProgram::signalsEndItWithZero()
{
    QFETCH(int, signalNumber);
    if (!theDaemon->isRunning())
        QVERIFY(theDaemon->start());
    QProcess app;
    start(app);
    QByteArray seen;
    // Connected: its handlers are in place and its event loop runs.
    QVERIFY2(waitForOutput(app, kConnected, 15000, seen), seen.constData());
    QCOMPARE(::kill(pid_t(app.processId()), signalNumber), 0);
    QVERIFY(app.waitForFinished(10000));
    seen += app.readAll();
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QVERIFY2(app.exitCode() == 0, seen.constData());
    QVERIFY(seen.contains("Handling unix signal " + QByteArray::number(signalNumber)));
}

void TestGesturesAppProgram::commandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<bool>("linkMade");
    QTest::addColumn<bool>("sessionEntryRemoved");
    QTest::addColumn<bool>("plistRemoved");
    QTest::addColumn<int>("status"); // of a run that does not start the app
    QTest::newRow("install") << QStringList({"-install"}) << false << true << false << false << 0;
    QTest::newRow("install, user pass") << QStringList({"-install", "-phase2"}) << false << false << true << false << 0;
    QTest::newRow("uninstall") << QStringList({"-uninstall"}) << false << false << false << true << 0;
    QTest::newRow("uninstall, user pass") << QStringList({"-phase2", "-uninstall"}) << false << false << false << false
                                          << 0;
    QTest::newRow("the later word wins") << QStringList({"-install", "-uninstall"}) << false << false << false << true << 0;
    QTest::newRow("phase 2 alone starts the app") << QStringList({"-phase2"}) << true << false << false << false << 0;
    QTest::newRow("other letter case is no mode word") << QStringList({"-Install"}) << false << false << false << false
                                                       << 2;
    QTest::newRow("help is no mode") << QStringList({"-uninstall", "-h"}) << false << false << false << false << 0;
}

void TestGesturesAppProgram::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, starts);
    QFETCH(bool, linkMade);
    QFETCH(bool, sessionEntryRemoved);
    QFETCH(bool, plistRemoved);
    QFETCH(int, status);

    // A machine of its own: the launch agent and the user's autostart entry of the app in place.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString plist = root.filePath("Library/LaunchAgents/com.brellin.vorngestures.plist");
    const QString entry = root.filePath("config/autostart/vorngestures.desktop");
    const QString link = root.filePath("Applications/Utilities/") + QFileInfo(program()).fileName();
    for (const QString& path : {plist, entry}) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFile desktop(entry);
    QVERIFY(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nType=Application\nName=VORN Gestures\nExec=\"" + program().toLocal8Bit() + "\"\n");
    desktop.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORN_ROOT", root.path());
    environment.insert("HOME", root.path());
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", theHome.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(program(), arguments);
    QVERIFY(app.waitForStarted(10000));
    QByteArray seen;
    if (starts) {
        QVERIFY2(waitForOutput(app, kNotConnected, 15000, seen), seen.constData());
        app.kill();
        QVERIFY(app.waitForFinished(10000));
    } else {
        QVERIFY(app.waitForFinished(15000));
        seen += app.readAll();
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.exitCode() == status, seen.constData());
    }
    QCOMPARE(QFileInfo(link).isSymLink(), linkMade);
    if (linkMade)
        QCOMPARE(QFileInfo(link).symLinkTarget(), program());
    QCOMPARE(!QFile::exists(entry), sessionEntryRemoved);
    QCOMPARE(!QFile::exists(plist), plistRemoved);
    // The user pass of the uninstall finds its clean-up script beside the program.
    QVERIFY2(!seen.contains("Couldn't find VORN inking python scripts"), seen.constData());
}

QTEST_GUILESS_MAIN(TestGesturesAppProgram)
#include "tst_gesturesappprogram.moc"
