/*
 * Runs the daemon binary on a root folder and a port of its own. The constructor lays out the root
 * and writes the ini, leaving the reason in theError when that fails. start() launches the program
 * and returns once the port accepts a connection; stop() signals it and counts anything but a
 * normal exit with code 0 as a failure, which reportUnclean() prints. run() uses a separate
 * process with the same environment, so it leaves a started daemon's process object untouched.
 */
#include "daemonprocess.h"

#include "testports.h"
#include "vornbootstrap.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

// On Linux /dev/shm is held in memory, which keeps the daemon's files off the disk; the usual
// temporary folder serves where it is absent or not writable.
QString DaemonProcess::rootTemplate()
{
    const QString name = QCoreApplication::applicationName() + QStringLiteral("-XXXXXX");
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString folder = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return folder + QLatin1Char('/') + name;
}

DaemonProcess::DaemonProcess(const QByteArray& extraIni)
{
    if (!theRoot.isValid()) {
        theError = QStringLiteral("no temporary folder");
        return;
    }
    if (!VornBootstrap::lay(theRoot.path(), &theError))
        return;
    // Chosen before the ini is written, because the daemon learns its port from there and
    // waitUntilListening() probes the same number.
    thePort = freePort();
    QDir().mkpath(dataStore());
    QFile ini(iniFile());
    // extraIni follows the [vorn] keys directly, so its lines belong to that section until it
    // opens another.
    const QByteArray text = "[vorn]\nlisteningport=" + QByteArray::number(thePort) + "\nseatfile="
                            + QFile::encodeName(seatFile()) + "\n" + extraIni;
    if (!ini.open(QIODevice::WriteOnly) || ini.write(text) != text.size())
        theError = QStringLiteral("cannot write ") + iniFile();
}

DaemonProcess::~DaemonProcess()
{
    // stop() also returns false for a daemon that did end, but uncleanly; kill() then has nothing
    // to do.
    if (isRunning() && !stop(5000)) {
        theProcess.kill();
        theProcess.waitForFinished(2000);
    }
}

QString DaemonProcess::dataStore() const
{
    return root() + QStringLiteral("/Library/Preferences/vorn");
}

QString DaemonProcess::databaseFile() const
{
    return dataStore() + QStringLiteral("/db/vorn.db");
}

QString DaemonProcess::logFile() const
{
    return dataStore() + QStringLiteral("/vorn.log");
}

QString DaemonProcess::iniFile() const
{
    return dataStore() + QStringLiteral("/vorn.ini");
}

QString DaemonProcess::seatFile() const
{
    return root() + QStringLiteral("/seat0");
}

QString DaemonProcess::program()
{
    // Depends on VORN_BUILD_DIR: when it is unset the path becomes /vorn/vorn.
    return QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + QStringLiteral("/vorn/vorn");
}

quint16 DaemonProcess::freePort()
{
    return testports::ReservePort();
}

QProcessEnvironment DaemonProcess::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORN_ROOT"), root());
    environment.remove(QStringLiteral("QTSERVICE_RUN"));
    return environment;
}

bool DaemonProcess::start(const QStringList& arguments, int timeoutMs)
{
    theProcess.setProcessEnvironment(environment());
    theProcess.setProcessChannelMode(QProcess::MergedChannels);
    theProcess.start(executable(), QStringList{QStringLiteral("-e")} + arguments);
    // Each of the two waits gets the full timeout, so a slow start can take about twice timeoutMs.
    return theProcess.waitForStarted(timeoutMs) && waitUntilListening(timeoutMs);
}

bool DaemonProcess::waitUntilListening(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs && isRunning()) {
        QTcpSocket socket;
        // The connection is only a probe, dropped at once, so the daemon may see a client that
        // says nothing before the test's own clients arrive.
        socket.connectToHost(QHostAddress::LocalHost, thePort);
        if (socket.waitForConnected(200)) {
            socket.abort();
            return true;
        }
        // Also notices a daemon that ended without listening, so a failed start fails at once.
        theProcess.waitForFinished(20);
    }
    return false;
}

int DaemonProcess::run(const QStringList& arguments, int timeoutMs, QByteArray* output)
{
    TestProcess process;
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable(), arguments);
    // A timeout and a crash are treated alike and give -1, which no normal exit code on Linux
    // equals, since those run from 0 to 255.
    const bool ended = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!ended) {
        process.kill();
        process.waitForFinished(2000);
    }
    if (output)
        *output = process.readAll();
    return ended ? process.exitCode() : -1;
}

bool DaemonProcess::stop(int timeoutMs, int signalNumber)
{
    // An early end counts as a failure even with exit code 0, because the caller expected a live
    // daemon.
    if (!isRunning()) {
        reportUnclean("had ended before it was stopped");
        return false;
    }
    ::kill(pid_t(theProcess.processId()), signalNumber);
    if (!theProcess.waitForFinished(timeoutMs)) {
        reportUnclean("did not end when stopped");
        return false;
    }
    // The daemon has to handle the signal and exit by itself with 0; one that the signal
    // terminates is reported by QProcess as a crash and fails here.
    if (theProcess.exitStatus() != QProcess::NormalExit || theProcess.exitCode() != 0) {
        reportUnclean("ended uncleanly when stopped");
        return false;
    }
    return true;
}

void DaemonProcess::reportUnclean(const char* what)
{
    // What a failed run in CI needs to be understood: the daemon's last words and log.
    QFile log(logFile());
    const QByteArray logTail = log.open(QIODevice::ReadOnly) ? log.readAll().right(6000) : QByteArray("(no log)");
    const bool running = isRunning();
    const QByteArray output = theProcess.processId() > 0 ? theProcess.readAll().right(6000) : QByteArray();
    qWarning().noquote() << "The daemon" << what << "- exit status" << theProcess.exitStatus() << "code"
                         << theProcess.exitCode() << "\n--- its output:\n" << QString::fromLocal8Bit(output)
                         << "\n--- its log:\n" << QString::fromLocal8Bit(logTail);
    // A daemon that hangs shows where each of its threads waits.
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (!running || gdb.isEmpty())
        return;
    // Attaches to the live daemon by its id. With -batch, gdb leaves after printing up to 30
    // frames for each thread.
    QProcess debugger;
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    debugger.start(gdb, {QStringLiteral("-p"), QString::number(theProcess.processId()), QStringLiteral("-batch"),
                         QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30")});
    // A debugger that takes over a minute is killed, and whatever it printed until then is still
    // shown.
    if (!debugger.waitForFinished(60000))
        debugger.kill();
    qWarning().noquote() << "--- its threads:\n" << QString::fromLocal8Bit(debugger.readAll().right(60000));
}
