/*
 * Carries signals from the handler to the event loop as single bytes through a socket pair. The
 * pair is global because a handler gets no object to work with, and theInUse reserves it for one
 * SignalPipe at a time. Handlers are installed last and taken down first, so they find the pair
 * open.
 */
#include "platform/signalpipe.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// [0] read by the notifier, [1] written by the handler.
int theSocketPair[2] = {-1, -1};
std::atomic<bool> theInUse{false};

void onSignal(int number)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Non-blocking: with the pair full a signal is lost rather than the process stopped.
    const ssize_t written = ::write(theSocketPair[1], &byte, 1);
    (void)written;
    errno = savedErrno;
}

void setHandler(int number, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}
}

SignalPipe::SignalPipe(const QList<int>& signalNumbers, Receiver receiver)
    : theReceiver(std::move(receiver))
{
    // Returning here leaves theNotifier null, which tells the destructor that the pair belongs to
    // another pipe.
    if (theInUse.exchange(true))
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, theSocketPair) != 0) {
        theInUse = false;
        return;
    }
    theSignals = signalNumbers;
    theNotifier = std::make_unique<QSocketNotifier>(theSocketPair[0], QSocketNotifier::Read);
    QObject::connect(theNotifier.get(), &QSocketNotifier::activated, [this] { readSignals(); });
    for (int number : qAsConst(theSignals))
        setHandler(number, onSignal);
}

SignalPipe::~SignalPipe()
{
    if (!theNotifier)
        return;
    for (int number : qAsConst(theSignals))
        setHandler(number, SIG_DFL);
    theNotifier.reset();
    ::close(theSocketPair[0]);
    ::close(theSocketPair[1]);
    theSocketPair[0] = theSocketPair[1] = -1;
    theInUse = false;
}

void SignalPipe::readSignals()
{
    unsigned char bytes[16];
    ssize_t count = 0;
    // The socket is non-blocking, so the loop ends once it is drained: 20 waiting bytes come as
    // 16, then 4, then an error.
    while ((count = ::read(theSocketPair[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (theReceiver)
                theReceiver(bytes[i]);
        }
    }
}
