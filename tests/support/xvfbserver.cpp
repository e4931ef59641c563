#include "xvfbserver.h"

#include "childprocess.h"

#include <QElapsedTimer>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {
constexpr int kStartTimeoutMs = 15000;
constexpr int kStopTimeoutMs = 5000;
constexpr int kStartAttempts = 3;
}

XvfbServer::XvfbServer(const QSize& screen)
    : theScreen(screen)
{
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
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        theError = QStringLiteral("Xvfb is not installed");
        return false;
    }
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        theError = QStringLiteral("no pipe: %1").arg(qt_error_string(errno));
        return false;
    }
    // Everything the child needs is made before the fork: after it only exec-safe calls run.
    const QByteArray path = program.toLocal8Bit();
    const QByteArray fd = QByteArray::number(pipe[1]);
    const QByteArray geometry = QByteArray::number(theScreen.width()) + 'x' + QByteArray::number(theScreen.height()) + "x24";
    const QByteArray framebuffer = theFramebufferFolder.toLocal8Bit();
    std::vector<const char*> argv = {path.constData()};
    for (const char* word : {"-displayfd", fd.constData(), "-screen", "0", geometry.constData(), "-nolisten", "tcp",
                             "-noreset"})
        argv.push_back(word);
    if (!framebuffer.isEmpty()) {
        argv.push_back("-fbdir");
        argv.push_back(framebuffer.constData());
    }
    for (const QByteArray& extension : theDisabledExtensions) {
        argv.push_back("-extension");
        argv.push_back(extension.constData());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // A test that dies takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        fcntl(pipe[1], F_SETFD, 0);
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    ::close(pipe[1]);
    if (pid < 0) {
        ::close(pipe[0]);
        theError = QStringLiteral("cannot start Xvfb: %1").arg(qt_error_string(errno));
        return false;
    }
    thePid = pid;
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
    if (thePid <= 0)
        return;
    // Xvfb ends at once on SIGTERM; one that hangs is killed instead of holding the test.
    stopChildProcess(thePid, kStopTimeoutMs);
    thePid = -1;
    theDisplay.clear();
}
