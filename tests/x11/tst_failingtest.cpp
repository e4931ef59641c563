// What a test meets when things go wrong: an X error from its own request on its private server
// is a warning and the request fails, and a test program that dies without its clean-up (exit()
// from a library, as Xlib's default handlers end a process, or a kill) takes its daemon with it.

#include "daemonprocess.h"
#include "xvfbserver.h"

#include <QProcess>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
const char kDieWord[] = "--start-a-daemon-and-die";

// The role of the helper run of this program: starts a daemon, says its pid and root, and ends as
// asked without any clean-up.
int startADaemonAndDie(const QByteArray& how)
{
    auto* daemon = new DaemonProcess; // never deleted: the death below skips every clean-up
    if (!daemon->isValid() || daemon->run({QStringLiteral("-dbinitonly")}) != 0 || !daemon->start())
        return 2;
    std::printf("%lld %s\n", daemon->process().processId(), qPrintable(daemon->root()));
    std::fflush(stdout);
    if (how == "exit")
        std::exit(1);
    ::kill(getpid(), SIGKILL);
    return 3;
}

// True once the process is gone (or a zombie), within the bound.
bool endsWithin(pid_t pid, int boundMs)
{
    const int descriptor = int(syscall(SYS_pidfd_open, pid, 0));
    if (descriptor < 0)
        return errno == ESRCH;
    pollfd poller{descriptor, POLLIN, 0};
    const bool ended = poll(&poller, 1, boundMs) == 1;
    ::close(descriptor);
    return ended;
}
}

class TestFailingTest : public QObject
{
    Q_OBJECT
private slots:
    void anXErrorOfTheTestIsAWarning();
    void aDyingTestTakesItsDaemonWithIt_data();
    void aDyingTestTakesItsDaemonWithIt();
};

void TestFailingTest::anXErrorOfTheTestIsAWarning()
{
    XvfbServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    Display* display = XOpenDisplay(server.displayName().constData());
    QVERIFY(display);
    // A window read from a list can be gone by the time it is asked about.
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, gone);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("X error on the test's display: BadWindow"));
    char* name = nullptr;
    QCOMPARE(XFetchName(display, gone, &name), 0);
    QVERIFY(!name);
    XSync(display, False);
    // The connection goes on.
    QVERIFY(XFetchName(display, DefaultRootWindow(display), &name) == 0 || name);
    if (name)
        XFree(name);
    XCloseDisplay(display);
}

void TestFailingTest::aDyingTestTakesItsDaemonWithIt_data()
{
    QTest::addColumn<QByteArray>("how");
    QTest::newRow("exit() from a library") << QByteArray("exit");
    QTest::newRow("killed") << QByteArray("kill");
}

void TestFailingTest::aDyingTestTakesItsDaemonWithIt()
{
    QFETCH(QByteArray, how);
    QProcess test;
    test.start(QCoreApplication::applicationFilePath(), {kDieWord, QString::fromLatin1(how)});
    QVERIFY(test.waitForFinished(30000));
    const QList<QByteArray> said = test.readAllStandardOutput().trimmed().split(' ');
    bool parsed = false;
    const pid_t daemon = pid_t(said.value(0).toLongLong(&parsed));
    QVERIFY2(parsed && daemon > 0 && said.size() == 2, "the helper started no daemon");
    const bool ended = endsWithin(daemon, 5000);
    // This test leaves nothing behind either.
    if (!ended)
        ::kill(daemon, SIGKILL);
    QDir(QString::fromLocal8Bit(said.value(1))).removeRecursively();
    QVERIFY(ended);
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == kDieWord)
        return startADaemonAndDie(argv[2]);
    TestFailingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_failingtest.moc"
