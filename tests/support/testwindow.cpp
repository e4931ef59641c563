#include "testwindow.h"

#include "xroot.h"

#include <QDeadlineTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
void askToActivate(Display* display, Window window, Atom active)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = active;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: acted on at once
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}
}

bool TestWindow::activate() const
{
    Display* display = XOpenDisplay(theDisplay.constData());
    if (!display)
        return false;
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    // Done once the window manager says so on the root, as every other client reads it; a request
    // that came while the manager was still busy with another window is asked again.
    const QDeadlineTimer deadline(kStartMs);
    bool done = false;
    while (!done && !deadline.hasExpired()) {
        askToActivate(display, theWindow, active);
        const QDeadlineTimer retry(500);
        while (!(done = static_cast<Window>(rootProperty(display, active, XA_WINDOW, 0)) == theWindow) && !retry.hasExpired())
            QThread::msleep(10);
    }
    XCloseDisplay(display);
    return done;
}
