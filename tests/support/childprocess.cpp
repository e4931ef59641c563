/*
 * Forks and execs a helper program, then ends and reaps it. thePid carries the state: above zero
 * it names a child not yet reaped, and running(), stop() and kill() set it to -1 after the
 * reaping, so an id the system may reuse is not signalled. start() overwrites thePid, so an
 * earlier child must be stopped first.
 */
#include "childprocess.h"

#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::start(const QString& program, const QList<QByteArray>& arguments,
                         const QList<QPair<QByteArray, QByteArray>>& environment, int outputDescriptor)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        theError = QStringLiteral("%1 is not installed").arg(program);
        return false;
    }
    // Everything the child needs is made before the fork: after it only exec-safe calls run.
    const QByteArray file = path.toLocal8Bit();
    // These pointers borrow from file and arguments, which must stay alive until the exec.
    std::vector<const char*> argv = {file.constData()};
    for (const QByteArray& argument : arguments)
        argv.push_back(argument.constData());
    argv.push_back(nullptr);
    QList<QByteArray> settings;
    for (const auto& pair : environment)
        settings.append(pair.first + '=' + pair.second);
    const pid_t pid = fork();
    if (pid == 0) {
        // The setting survives the exec. It is tied to the thread that forked, so that thread's
        // end also sends the signal.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        for (const QByteArray& setting : settings)
            putenv(const_cast<char*>(setting.constData()));
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        // dup2 leaves close-on-exec off on the copy, so standard output stays open in the new
        // program.
        dup2(outputDescriptor >= 0 ? outputDescriptor : null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        // Reached only when execv fails. The parent has already returned true by then, so the
        // failure shows as an early exit with 127.
        _exit(127);
    }
    if (pid < 0) {
        theError = QStringLiteral("cannot start %1: %2").arg(program, qt_error_string(errno));
        return false;
    }
    thePid = pid;
    return true;
}

bool ChildProcess::running()
{
    if (thePid <= 0)
        return false;
    int status = 0;
    if (waitpid(thePid, &status, WNOHANG) == thePid) {
        thePid = -1;
        return false;
    }
    return true;
}

void ChildProcess::stop(int boundMs)
{
    if (thePid <= 0)
        return;
    stopChildProcess(thePid, boundMs);
    thePid = -1;
}

void ChildProcess::kill()
{
    if (thePid <= 0)
        return;
    ::kill(thePid, SIGKILL);
    int status = 0;
    waitpid(thePid, &status, 0);
    thePid = -1;
}

void stopChildProcess(pid_t pid, int boundMs)
{
    kill(pid, SIGTERM);
    // The id is still valid after SIGTERM: an ended child keeps it until it is reaped below.
    const int exited = int(syscall(SYS_pidfd_open, pid, 0));
    if (exited >= 0) {
        pollfd poller{exited, POLLIN, 0};
        if (poll(&poller, 1, boundMs) <= 0)
            kill(pid, SIGKILL);
        ::close(exited);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}
