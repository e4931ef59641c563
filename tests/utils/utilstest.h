#pragma once

// Helpers of the utility's tests: the real daemon on a free port with this process's library
// pointed at it, vornutils runs against it (exit status, standard output and standard error
// apart), and in-process calls of the command handlers with their output captured.

#include "apitest.h"
#include "clientroot.h"
#include "daemonfixture.h"
#include "daemonprocess.h"
#include "hidfixtures.h"
#include "hidreports.h"
#include "librarytarget.h"
#include "openfiles.h"
#include "outputcapture.h"
#include "userprocess.h"
#include "vornapiinternal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace utilstest {

// What one run of the program printed, and how it ended (-1 prints as 255).
struct Run
{
    int status = -1000;
    QByteArray out;
    QByteArray err;
};

inline QString Program()
{
    return QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + QStringLiteral("/utils/vornutils");
}

// A run in flight, so that slow cases (the connection wait) can overlap, and so that a test can
// watch what a long-running command prints, answer it and interrupt it.
class Utility
{
public:
    Utility(const DaemonProcess& daemon, const QStringList& words,
            const std::function<void(QProcessEnvironment&)>& adjust = nullptr)
    {
        QProcessEnvironment environment = LibraryTarget::environment(daemon);
        if (adjust)
            adjust(environment);
        start(environment, words, -1);
    }

    // With the environment given whole, as another user when uid is not -1.
    Utility(const QProcessEnvironment& environment, const QStringList& words, int uid)
    {
        start(environment, words, uid);
    }

    // Waits until standard output holds the text; false on time-out or when the program ended.
    bool waitForOutput(const QByteArray& text, int timeoutMs = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            theOut += theProcess.readAllStandardOutput();
            if (theOut.contains(text))
                return true;
            if (timer.elapsed() > timeoutMs || theProcess.state() == QProcess::NotRunning)
                return false;
            theProcess.waitForReadyRead(50);
        }
    }
    // Standard output so far.
    QByteArray output()
    {
        theOut += theProcess.readAllStandardOutput();
        return theOut;
    }
    void write(const QByteArray& bytes) { theProcess.write(bytes); }
    // Ctrl+C.
    void interrupt() { ::kill(pid_t(theProcess.processId()), SIGINT); }

    Run finish(int timeoutMs = 20000)
    {
        Run run;
        if (theProcess.waitForFinished(timeoutMs) && theProcess.exitStatus() == QProcess::NormalExit)
            run.status = theProcess.exitCode();
        else
            theProcess.kill();
        theProcess.waitForFinished(2000);
        run.out = output();
        run.err = theProcess.readAllStandardError();
        return run;
    }

private:
    void start(const QProcessEnvironment& environment, const QStringList& words, int uid)
    {
        theProcess.setProcessEnvironment(environment);
        theProcess.setUser(uid);
        theProcess.start(Program(), words);
        theProcess.waitForStarted(10000);
    }

    UserProcess theProcess;
    QByteArray theOut;
};

inline Run run(const DaemonProcess& daemon, const QStringList& words)
{
    return Utility(daemon, words).finish();
}

// The real daemon for a whole test program, with this process's library connected to it.
// prepare runs on the laid, not yet started database (for devices made before the start);
// program is another build of the daemon; extraIni goes into its ini file.
inline std::unique_ptr<DaemonProcess> StartDaemon(const std::function<void(DaemonProcess&)>& prepare = nullptr,
                                                  const QString& program = QString(),
                                                  const QByteArray& extraIni = QByteArray())
{
    auto daemon = std::make_unique<DaemonProcess>("logerrors=y\n" + extraIni);
    if (!daemon->isValid() || daemon->run({QStringLiteral("-dbinitonly")}) != 0)
        return nullptr;
    if (prepare)
        prepare(*daemon);
    if (!program.isEmpty())
        daemon->setProgram(program);
    if (!LibraryTarget::useInThisProcess(*daemon) || !daemon->start())
        return nullptr;
    HXApiOpen();
    if (!apitest::waitUntilConnected())
        return nullptr;
    return daemon;
}

// Virtual devices of the catalogue's controller 2 with these handles, made before the daemon
// starts; they decode packets with the single-touch screen's descriptor (virtual.hid).
inline void AddVirtualDevices(DaemonProcess& daemon, const QList<int>& handles)
{
    QStringList rows;
    for (const int handle : handles)
        rows << QStringLiteral("(%1, 2, 'virtual.%1')").arg(handle);
    sqlOnFile(daemon.databaseFile(),
              {"insert into vorn_connection (id, id_vorn_controller, connection_key) values " + rows.join(',')});
    QFile descriptor(daemon.root() + "/Library/Application Support/VORN/virtual.hid");
    const QByteArray text = hidreports::DescriptorText(hidfixtures::SingleTouch().descriptor);
    if (descriptor.open(QIODevice::WriteOnly))
        descriptor.write(text);
}

// Standard output and standard error of a handler called in this process.
inline Run inProcess(const std::function<int()>& handler)
{
    Run run;
    OutputCapture out(STDOUT_FILENO);
    OutputCapture err(STDERR_FILENO);
    run.status = handler();
    run.out = out.text();
    run.err = err.text();
    return run;
}

// A temporary home folder with a Desktop, for the commands that write there; XDG_CONFIG_HOME
// inside it, so that the desktop is its Desktop whatever the machine's user folders say.
class Home
{
public:
    Home() { QDir(theFolder.path()).mkdir(QStringLiteral("Desktop")); }

    QString path() const { return theFolder.path(); }
    QString desktop() const { return theFolder.path() + QStringLiteral("/Desktop"); }
    void apply(QProcessEnvironment& environment) const
    {
        environment.insert(QStringLiteral("HOME"), path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path() + QStringLiteral("/.config"));
    }
    std::function<void(QProcessEnvironment&)> adjust() const
    {
        return [this](QProcessEnvironment& environment) { apply(environment); };
    }

private:
    QTemporaryDir theFolder;
};

// The owner of a file; -1 when it cannot be seen.
inline uint OwnerOf(const QString& path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uint(-1);
}

// The first device the daemon reports connected that is not one of those known (a scripted
// screen just plugged in); 0 when none comes within the time.
inline unsigned char ConnectedDeviceBesides(const QList<unsigned char>& known, int timeoutMs = 10000)
{
    HXApiDeviceChange();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        for (int i = 0; const unsigned char handle = HXApiGetRelativeDevice(i); ++i) {
            unsigned short connected = 0;
            if (!known.contains(handle) && HXApiIsDeviceConnected(handle, &connected) && connected)
                return handle;
        }
        QTest::qWait(20);
    }
    return 0;
}

// A user without rights of its own for runs of the program, when the test runs as root (uid -1
// otherwise): a data root it can use and a home with a Desktop that it owns.
class OtherUser
{
public:
    static constexpr uint kNobody = 65534;

    bool prepare(quint16 port)
    {
        if (!theRoot.prepare(port))
            return false;
        for (const QString& folder : {theHome.path(), theHome.desktop()}) {
            if (theUid >= 0 && ::chown(QFile::encodeName(folder).constData(), uid_t(theUid), gid_t(theUid)) != 0)
                return false;
        }
        return true;
    }

    int uid() const { return theUid; }
    // Whom the files it makes belong to.
    uint owner() const { return theUid < 0 ? geteuid() : uint(theUid); }
    const ClientRoot& root() const { return theRoot; }
    const Home& home() const { return theHome; }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = theRoot.environment();
        theHome.apply(environment);
        return environment;
    }

private:
    const int theUid = geteuid() == 0 ? int(kNobody) : -1;
    ClientRoot theRoot;
    Home theHome;
};

// A command line that selects the device first.
inline QStringList On(unsigned char handle, const QStringList& words)
{
    return QStringList{"device", QString::number(handle)} + words;
}

// The run printed the usage text, nothing on standard error, and ended with -1.
inline void ExpectUsage(const Run& result)
{
    QVERIFY2(result.out.startsWith("\nSYNTAX: vornutils"), result.out.constData());
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 255);
}

} // namespace utilstest
