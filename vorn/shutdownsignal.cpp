/*
 * Turns SIGINT and SIGTERM into a slot call in the event loop: a signal handler may use only
 * async-signal-safe functions, so it writes one byte into a socket pair and a notifier on the
 * other end picks it up. Catch must run before Install, which does nothing without the pair. A
 * byte written between the two waits in the socket buffer.
 */
#include "vorn/shutdownsignal.h"

#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkstart.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler only writes the signal's number; the primary thread does the rest.
int theSignalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const char byte = char(number);
    const ssize_t written = ::write(theSignalPipe[1], &byte, 1);
    (void)written;
}
}

ShutdownSignal::ShutdownSignal()
    : QObject(QCoreApplication::instance())
    , theNotifier(new QSocketNotifier(theSignalPipe[0], QSocketNotifier::Read, this))
{
    connect(theNotifier, &QSocketNotifier::activated, this, &ShutdownSignal::OnSignal);
}

void ShutdownSignal::Catch()
{
    if (theSignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, theSignalPipe) != 0)
        return;
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ShutdownSignal::Install()
{
    static bool installed = false;
    if (theSignalPipe[0] >= 0 && !installed) {
        installed = true;
        new ShutdownSignal;
    }
}

void ShutdownSignal::OnSignal()
{
    char byte = 0;
    if (::read(theSignalPipe[0], &byte, 1) != 1)
        return;
    // One signal is enough: with the notifier off, later bytes stay unread and the shutdown is not
    // started a second time.
    theNotifier->setEnabled(false);
    EVKLog(EVKLog::Always) << "Stopping on signal " << int(byte);
    terminate_with_exceptions();
    QCoreApplication::quit();
}
