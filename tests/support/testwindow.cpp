#include "testwindow.h"

#include <X11/Xlib.h>

bool TestWindow::activate() const
{
    Display* display = XOpenDisplay(theDisplay.constData());
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = theWindow;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: acted on at once
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, DefaultRootWindow(display), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
    XCloseDisplay(display);
    return sent;
}
