// "VORN Test" as the program itself: the refused command lines end with 1 before any window or
// driver connection, -v prints the version, and the driver's unload record ends the program
// with 0 in either source mode.

#include "daemonprocess.h"
#include "librarytarget.h"
#include "pointerrecords.h"

#include "vornapi.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
QString program()
{
    // VORN_TEST_PATH is a macro set by the build and must expand to a string literal, so the tests
    // start that one binary rather than whatever a search of PATH finds.
    return QStringLiteral(VORN_TEST_PATH);
}

// A root whose library looks for the daemon at a listener of the test's.
struct ListenedRoot
{
    QTcpServer listener;
    QTemporaryDir root;

    // Has to succeed before the program is started with this root, because the port in vorn.ini is
    // known only once the listener is bound. Each failing step gives false.
    bool prepare()
    {
        // No port is named, so the system picks a free one and rows or parallel runs do not
        // collide.
        if (!listener.listen(QHostAddress::LocalHost))
            return false;
        const QString store = root.path() + "/Library/Preferences/vorn";
        QFile ini(store + "/vorn.ini");
        const QByteArray text = "[server]\nport=" + QByteArray::number(listener.serverPort()) + "\n";
        // The directory must exist before open(), which creates the file but no directories. The
        // file is closed when ini goes out of scope, so the text is on disk by the time the caller
        // starts the program.
        return QDir().mkpath(store) && ini.open(QIODevice::WriteOnly) && ini.write(text) == text.size();
    }
};
} // namespace

class TestVorntestProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void commandLines_data();
    void commandLines();
    void acceptedLineConnects();
    void unloadEndsTheProgram_data();
    void unloadEndsTheProgram();

private:
    QProcessEnvironment environment(const QString& root) const;

    QTemporaryDir theRuntime;
    std::unique_ptr<DaemonProcess> theDaemon;
};

// Brings up a daemon and connects this process to it as well, since unloadEndsTheProgram() posts
// its record from here.
void TestVorntestProgram::initTestCase()
{
    QVERIFY(theRuntime.isValid());
    // The XDG base directory specification wants the runtime directory accessible to its owner
    // alone.
    QFile::setPermissions(theRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    theDaemon.reset(new DaemonProcess);
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
    QVERIFY(theDaemon->start());
    HXApiOpen();
    // The connection comes up some time after HXApiOpen() returns, so it is polled for up to 15
    // seconds.
    QVERIFY(QTest::qWaitFor([] { return HXApiIsDriverConnected() != 0; }, 15000));
}

// Qt Test calls this even when initTestCase() failed, possibly before the daemon was made, hence
// the null check. The library is closed while the daemon still runs.
void TestVorntestProgram::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

// The child inherits the environment of the test and differs in two variables: the root, which
// decides whether it meets a ListenedRoot or the real daemon, and the runtime directory shared by
// all tests here.
QProcessEnvironment TestVorntestProgram::environment(const QString& root) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORN_ROOT", root);
    environment.insert("XDG_RUNTIME_DIR", theRuntime.path());
    return environment;
}

// Each runs against a root whose library connects to a listener of the test's: a refusal
// leaves it without a connection.
void TestVorntestProgram::commandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("errors");
    QTest::newRow("-u -t") << QStringList{"-u", "-t"} << 1 << QByteArray()
                           << QByteArray("VORN and TUIO events cannot be rendered at the same time\n");
    QTest::newRow("--vorn --tuio -m") << QStringList{"--vorn", "--tuio", "-m"} << 1 << QByteArray()
                                      << QByteArray("VORN and TUIO events cannot be rendered at the same time\n");
    QTest::newRow("-d x") << QStringList{"-d", "x"} << 1 << QByteArray() << QByteArray("Invalid device handle\n");
    QTest::newRow("--device=two") << QStringList{"--device=two"} << 1 << QByteArray() << QByteArray("Invalid device handle\n");
    // Output is compared whole, so this row has to follow each change of the version.
    QTest::newRow("-v") << QStringList{"-v"} << 0 << QByteArray("VORN Test 1.3.9\n") << QByteArray();
}

void TestVorntestProgram::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, errors);
    ListenedRoot target;
    QVERIFY(target.prepare());
    QProcess tool;
    tool.setProcessEnvironment(environment(target.root.path()));
    tool.start(program(), arguments);
    // A program that opened its window instead of refusing would still be running after 15 seconds
    // and fail here.
    QVERIFY(tool.waitForFinished(15000));
    // Checked first because the exit code means nothing after a crash.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);
    QCOMPARE(tool.readAllStandardOutput(), output);
    QCOMPARE(tool.readAllStandardError(), errors);
    // QTcpServer takes in connections from the event loop. Without this call a connection still
    // waiting in the system would go unseen and the next check would pass for the wrong reason.
    QCoreApplication::processEvents();
    QVERIFY(!target.listener.hasPendingConnections());
}

// What the refusals are measured against: an accepted command line connects.
void TestVorntestProgram::acceptedLineConnects()
{
    ListenedRoot target;
    QVERIFY(target.prepare());
    QProcess tool;
    tool.setProcessEnvironment(environment(target.root.path()));
    tool.start(program(), {"-t", "-m"});
    QVERIFY(tool.waitForStarted(10000));
    QVERIFY(target.listener.waitForNewConnection(15000));
    // The listener never answers, so the program is killed once it has connected, and its exit
    // status is not looked at.
    tool.kill();
    QVERIFY(tool.waitForFinished(10000));
}

void TestVorntestProgram::unloadEndsTheProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("driver mode") << QStringList();
    QTest::newRow("TUIO mode") << QStringList{"-t"};
}

void TestVorntestProgram::unloadEndsTheProgram()
{
    QFETCH(QStringList, arguments);
    QProcess tool;
    tool.setProcessEnvironment(environment(theDaemon->root()));
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(program(), arguments);
    QVERIFY(tool.waitForStarted(10000));
    // The tool registers for the record once it is connected: until then the record passes it by.
    const _PointerEvent unload = pointerrecords::record(_EventTypeUnload, 0);
    QElapsedTimer timer;
    timer.start();
    // Posts the record again about every 250 ms, so one sent before the tool registered does no
    // harm. After 20 seconds the loop gives up, and the state check below tells that from a real
    // exit.
    while (tool.state() != QProcess::NotRunning && timer.elapsed() < 20000) {
        QVERIFY(HXApiPostPointerEvent(&unload));
        // Also lets QProcess notice the exit: state() would not change in this loop without it.
        tool.waitForFinished(250);
    }
    QCOMPARE(tool.state(), QProcess::NotRunning);
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
}

QTEST_MAIN(TestVorntestProgram)
#include "tst_vorntestprogram.moc"
