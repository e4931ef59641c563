// A client program that returns from main with the library still open (exitclient.cpp) ends by
// itself, with its own status, whether the application object was its own or the library's and
// whether the daemon is still there or gone, while a callback of its is still running, and while
// a call of its waits for a daemon that does not answer.

#include "daemonprocess.h"
#include "librarytarget.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <memory>

#include <signal.h>

namespace {
// Stops the process (0: none) for as long as it lives.
class DaemonPause
{
public:
    explicit DaemonPause(qint64 pid)
        : thePid(pid)
    {
        if (thePid > 0)
            ::kill(pid_t(thePid), SIGSTOP);
    }
    ~DaemonPause()
    {
        if (thePid > 0)
            ::kill(pid_t(thePid), SIGCONT);
    }
    DaemonPause(const DaemonPause&) = delete;
    DaemonPause& operator=(const DaemonPause&) = delete;

private:
    qint64 thePid;
};
}

class TestLibExit : public QObject
{
    Q_OBJECT
private slots:
    void leavesWithoutClose_data();
    void leavesWithoutClose();

private:
    // Reads the client's output until the line comes; false when it ended or the wait ran out.
    static bool waitForLine(QProcess& client, const QByteArray& line, QByteArray& output, int timeoutMs);
};

bool TestLibExit::waitForLine(QProcess& client, const QByteArray& line, QByteArray& output, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!output.split('\n').contains(line)) {
        if (client.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs)
            return false;
        client.waitForReadyRead(100);
        output += client.readAllStandardOutput();
    }
    return true;
}

void TestLibExit::leavesWithoutClose_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<bool>("daemonGone");
    QTest::addColumn<QString>("callback");
    QTest::newRow("own application object") << "stack" << false << "";
    QTest::newRow("library's application object") << "none" << false << "";
    QTest::newRow("own application object, daemon gone") << "stack" << true << "";
    QTest::newRow("own application object, callback running") << "stack" << false << "busy";
    QTest::newRow("library's application object, callback running") << "none" << false << "busy";
    // The call still waits for its answer when the exit stops the library's requests.
    QTest::newRow("own application object, call in flight") << "stack" << false << "call";
}

void TestLibExit::leavesWithoutClose()
{
    QFETCH(QString, application);
    QFETCH(bool, daemonGone);
    QFETCH(QString, callback);

    DaemonProcess daemon("logerrors=y\n");
    QVERIFY2(daemon.isValid(), qPrintable(daemon.error()));
    QVERIFY(LibraryTarget::prepare(daemon));
    QVERIFY(daemon.start());

    QProcess client;
    client.setProcessEnvironment(LibraryTarget::environment(daemon));
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + "/tests/api/exitclient", {application, callback});
    QByteArray output;
    QVERIFY2(waitForLine(client, "connected", output, 30000), output.constData());
    if (daemonGone)
        QVERIFY(daemon.stop());
    // A call made from now on is not answered.
    const DaemonPause pause(callback == "call" ? daemon.process().processId() : 0);
    client.write("leave\n");

    // Leaving takes no more than the library's bounded stops (shortened to 0.5 s in the client
    // for a callback that does not return or a call that is not answered); a hang never ends.
    const bool ended = client.waitForFinished(15000);
    if (!ended) {
        client.kill();
        client.waitForFinished();
    }
    QVERIFY2(ended, "the client still runs after returning from main");
    output += client.readAllStandardOutput();
    QVERIFY2(output.contains("leaving\n") && !output.contains("no callback"), output.constData());
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestLibExit)
#include "tst_libexit.moc"
