// "VORN Gestures" as the program against the real daemon: started before the daemon it keeps
// retrying and connects soon after the daemon comes up; each terminating signal ends it with
// status 0.

#include "daemonprocess.h"
#include "librarytarget.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {
// The app retries every 3 s; the rest is room for delivering the connection under load.
const int kConnectWithinMs = 3000 + 1500;
const char kConnected[] = "Initializing gesture actions...";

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

QTEST_GUILESS_MAIN(TestGesturesAppProgram)
#include "tst_gesturesappprogram.moc"
