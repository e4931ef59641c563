#include "platform/x11/frontwindowwatcher.h"

#include "platform/x11/applicationidentity.h"
#include "platform/x11/ewmh.h"
#include "platform/x11/xconnection.h"

#include <QLoggingCategory>

#include <X11/Xlib.h>

#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcFrontWindow, "vorn.platform.workspace", QtWarningMsg)

// A window manager may leave _NET_ACTIVE_WINDOW naming a window that has gone when nothing
// else takes the focus (openbox does): only a window it still manages is in front.
bool isManaged(const Ewmh& ewmh, Ewmh::WindowId window)
{
    if (!ewmh.supports(Ewmh::NetClientList))
        return true;
    return ewmh.windows(ewmh.root(), Ewmh::NetClientList).contains(window);
}

bool sameApplication(const RunningApplication& a, const RunningApplication& b)
{
    return a.pid == b.pid && a.bundleIdentifier == b.bundleIdentifier;
}
}

FrontWindowWatcher::FrontWindowWatcher(const QByteArray& display, Changed changed)
    : theDisplay(display)
    , theChanged(std::move(changed))
    , theWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

FrontWindowWatcher::~FrontWindowWatcher()
{
    if (theWake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(theWake, &one, sizeof one);
    }
    wait();
    if (theWake >= 0)
        ::close(theWake);
}

void FrontWindowWatcher::waitForFirstReading()
{
    QMutexLocker lock(&theMutex);
    while (!theFirstRead && isRunning())
        theRead.wait(&theMutex, 100);
}

void FrontWindowWatcher::run()
{
    watch();
    QMutexLocker lock(&theMutex);
    theFirstRead = true;
    theRead.wakeAll();
}

void FrontWindowWatcher::watch()
{
    QString reason;
    const std::unique_ptr<XConnection> x = XConnection::open(theDisplay, &reason);
    if (!x) {
        qCDebug(lcFrontWindow, "The front application is not followed: %s", qPrintable(reason));
        return;
    }
    Display* display = x->display();
    const Ewmh ewmh(display);
    XSelectInput(display, ewmh.root(), PropertyChangeMask);
    RunningApplication front;
    bool dirty = true;
    bool warned = false;
    while (x->alive()) {
        if (dirty) {
            dirty = false;
            RunningApplication now;
            const QList<Ewmh::WindowId> active = ewmh.windows(ewmh.root(), Ewmh::NetActiveWindow);
            if (!ewmh.supports(Ewmh::NetActiveWindow)) {
                if (!warned)
                    qCWarning(lcFrontWindow, "No window manager tells the active window: no front application");
                warned = true;
            } else if (!active.isEmpty() && isManaged(ewmh, active.first())) {
                now = applicationOfWindow(ewmh, active.first());
            }
            const bool first = !theFirstRead;
            if (first || !sameApplication(now, front)) {
                front = now;
                theChanged(front);
            }
            if (first) {
                QMutexLocker lock(&theMutex);
                theFirstRead = true;
                theRead.wakeAll();
            }
        }
        while (x->alive() && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != PropertyNotify)
                continue;
            const Atom atom = event.xproperty.atom;
            if (atom == ewmh.atom(Ewmh::NetActiveWindow) || atom == ewmh.atom(Ewmh::NetClientList)
                || atom == ewmh.atom(Ewmh::NetSupportingWmCheck) || atom == ewmh.atom(Ewmh::NetSupported))
                dirty = true;
        }
        if (dirty || !x->alive())
            continue;
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {theWake, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR)
            break;
        if (waits[1].revents != 0)
            return;
        if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // Let Xlib see the broken connection, which marks it lost.
            XNoOp(display);
            XFlush(display);
        }
    }
    qCWarning(lcFrontWindow, "The X server went away: the front application is no longer followed");
    if (!front.bundleIdentifier.isEmpty() || front.pid != 0)
        theChanged(RunningApplication());
}
