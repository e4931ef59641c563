/*
 * Runs a private dbus-daemon as a child and learns its address through a pipe, whose write end is
 * the child's standard output. start() reads until a newline, the end of the stream or the time
 * limit, and stops a bus that gave no complete line.
 */
#include "dbussession.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
constexpr int kStartTimeoutMs = 15000;
}

bool DbusSession::start()
{
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        theError = QStringLiteral("no pipe");
        return false;
    }
    // The address goes to standard output, which is the pipe's write end in the child.
    const bool started = theProcess.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"},
                                          {}, pipe[1]);
    ::close(pipe[1]);
    // The parent's write end is closed by now, so read() sees the end of the stream if the child
    // dies.
    if (!started) {
        ::close(pipe[0]);
        theError = theProcess.error();
        return false;
    }
    QByteArray line;
    QElapsedTimer timer;
    timer.start();
    while (!line.contains('\n')) {
        // One limit covers all reads: after 4000 ms, poll waits at most 11000 more.
        const int left = kStartTimeoutMs - int(timer.elapsed());
        pollfd poller{pipe[0], POLLIN, 0};
        char buffer[256];
        ssize_t got = 0;
        if (left <= 0 || poll(&poller, 1, left) <= 0 || (got = ::read(pipe[0], buffer, sizeof buffer)) <= 0)
            break;
        line.append(buffer, int(got));
        if (line.size() > 4096)
            break;
    }
    ::close(pipe[0]);
    if (!line.contains('\n')) {
        theError = QStringLiteral("dbus-daemon named no address");
        stop();
        return false;
    }
    theAddress = line.left(line.indexOf('\n')).trimmed();
    return true;
}
