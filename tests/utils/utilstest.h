#pragma once

// Helpers of the utility's tests: the real daemon on a free port with this process's library
// pointed at it, vornutils runs against it (exit status, standard output and standard error
// apart), and in-process calls of the command handlers with their output captured.

#include "apitest.h"
#include "daemonfixture.h"
#include "daemonprocess.h"
#include "librarytarget.h"
#include "outputcapture.h"
#include "vornapiinternal.h"

#include <QProcess>
#include <QtTest>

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

// A run in flight, so that slow cases (the connection wait) can overlap.
class Utility
{
public:
    Utility(const DaemonProcess& daemon, const QStringList& words,
            const std::function<void(QProcessEnvironment&)>& adjust = nullptr)
    {
        QProcessEnvironment environment = LibraryTarget::environment(daemon);
        if (adjust)
            adjust(environment);
        theProcess.setProcessEnvironment(environment);
        theProcess.start(Program(), words);
    }

    Run finish(int timeoutMs = 20000)
    {
        Run run;
        if (theProcess.waitForFinished(timeoutMs) && theProcess.exitStatus() == QProcess::NormalExit)
            run.status = theProcess.exitCode();
        else
            theProcess.kill();
        theProcess.waitForFinished(2000);
        run.out = theProcess.readAllStandardOutput();
        run.err = theProcess.readAllStandardError();
        return run;
    }

private:
    QProcess theProcess;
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

} // namespace utilstest
