#include "xvfbserver.h"

#include "xerrorwarnings.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
constexpr int kStartTimeoutMs = 15000;
constexpr int kStopTimeoutMs = 5000;
constexpr int kStartAttempts = 3;
}

XvfbServer::XvfbServer(const QSize& screen)
    : theScreen(screen)
{
    // Before any display of it is opened, so the code under test installs its own after.
    warnOnXErrors();
}

XvfbServer::~XvfbServer()
{
    stop();
}

// Two servers starting at once may both pick the lowest free display, and the one that loses its
// lock ends: it is started again.
bool XvfbServer::start()
{
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (startOnce())
            return true;
        if (!theEndedEarly)
            return false;
    }
    return false;
}

bool XvfbServer::startOnce()
{
    theEndedEarly = false;
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        theError = QStringLiteral("no pipe: %1").arg(qt_error_string(errno));
        return false;
    }
    // The server names its display on standard output, which is the pipe's write end.
    const QByteArray geometry = QByteArray::number(theScreen.width()) + 'x' + QByteArray::number(theScreen.height()) + "x24";
    QList<QByteArray> arguments = {"-displayfd", "1", "-screen", "0", geometry, "-nolisten", "tcp", "-noreset"};
    if (!theFramebufferFolder.isEmpty())
        arguments << "-fbdir" << theFramebufferFolder.toLocal8Bit();
    for (const QByteArray& extension : theDisabledExtensions)
        arguments << "-extension" << extension;
    const bool started = theProcess.start(QStringLiteral("Xvfb"), arguments, {}, pipe[1]);
    ::close(pipe[1]);
    if (!started) {
        ::close(pipe[0]);
        theError = theProcess.error();
        return false;
    }
    const bool named = readDisplay(pipe[0]);
    ::close(pipe[0]);
    if (!named)
        stop();
    return named;
}

// Xvfb writes the display number and a line end once it accepts connections.
bool XvfbServer::readDisplay(int descriptor)
{
    QByteArray number;
    QElapsedTimer timer;
    timer.start();
    while (!number.endsWith('\n')) {
        const int left = kStartTimeoutMs - int(timer.elapsed());
        pollfd poller{descriptor, POLLIN, 0};
        if (left <= 0 || poll(&poller, 1, left) <= 0) {
            theError = QStringLiteral("Xvfb named no display within %1 ms").arg(kStartTimeoutMs);
            return false;
        }
        char buffer[16];
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got <= 0) {
            theError = QStringLiteral("Xvfb ended before it named its display");
            theEndedEarly = true;
            return false;
        }
        number.append(buffer, int(got));
    }
    theDisplay = ':' + number.trimmed();
    return true;
}

void XvfbServer::stop()
{
    // Xvfb ends at once on SIGTERM; one that hangs is killed instead of holding the test.
    theProcess.stop(kStopTimeoutMs);
    theDisplay.clear();
}

void XvfbServer::kill()
{
    theProcess.kill();
    theDisplay.clear();
}
