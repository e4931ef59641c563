#pragma once

// A window of the test's own on a private X server, on a connection of its own, as an
// application's would be: it sees the events that what the test drives causes. Include it after
// the Qt headers: Xlib defines macros that some of them refuse.

#include "xroot.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QRect>

#include <X11/Xlib.h>

#include <poll.h>

class XEventWindow
{
public:
    XEventWindow() = default;
    ~XEventWindow() { close(); }

    XEventWindow(const XEventWindow&) = delete;
    XEventWindow& operator=(const XEventWindow&) = delete;

    // Maps an override-redirect window over rect that takes the events of eventMask; false when
    // the display does not open.
    bool open(const QByteArray& display, const QRect& rect, long eventMask)
    {
        theDisplay = XOpenDisplay(display.constData());
        if (!theDisplay)
            return false;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.event_mask = eventMask;
        theWindow = XCreateWindow(theDisplay, DefaultRootWindow(theDisplay), rect.x(), rect.y(), unsigned(rect.width()),
                                  unsigned(rect.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWEventMask, &attributes);
        XMapRaised(theDisplay, theWindow);
        XSync(theDisplay, False);
        return true;
    }

    // Before the server goes: Xlib ends the process when a connection breaks.
    void close()
    {
        if (theDisplay)
            XCloseDisplay(theDisplay);
        theDisplay = nullptr;
        theWindow = 0;
    }

    // Every event the server has sent so far: a poster waits for each request to be handled,
    // and the events it caused are queued before the answer to this connection's round trip.
    QList<XEvent> drain()
    {
        XSync(theDisplay, False);
        QList<XEvent> events;
        while (XPending(theDisplay) > 0) {
            XEvent event;
            XNextEvent(theDisplay, &event);
            events.append(event);
        }
        return events;
    }

    QList<XEvent> drain(int type)
    {
        QList<XEvent> matching;
        for (const XEvent& event : drain()) {
            if (event.type == type)
                matching.append(event);
        }
        return matching;
    }

    // Waits for the next event of the type, passing over the others; false after timeoutMs.
    bool next(int type, XEvent* event, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (XPending(theDisplay) > 0) {
                XNextEvent(theDisplay, event);
                if (event->type == type)
                    return true;
            }
            pollfd poller{ConnectionNumber(theDisplay), POLLIN, 0};
            poll(&poller, 1, timeoutMs);
        }
        return false;
    }

    // Where the server has the pointer, in root coordinates.
    QPoint pointer() { return rootPointer(theDisplay); }

    Window window() const { return theWindow; }
    Display* display() const { return theDisplay; }

private:
    Display* theDisplay = nullptr;
    Window theWindow = 0;
};
