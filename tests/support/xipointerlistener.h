#pragma once

// A second X client that watches the pointer as every other client of the server sees it:
// XInput2 events of the master pointer selected on the root window: raw button presses and
// releases, which reach the root whatever window lies under the pointer, and motion with its
// root position (the tests map no window of their own under the pointer). Include it after the
// Qt headers: Xlib defines macros that some of them refuse.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <poll.h>

class XiPointerListener
{
public:
    struct Event
    {
        enum Kind { Motion, Press, Release };
        Kind kind = Motion;
        int button = 0;  // presses and releases
        QPoint position; // motion: where it went; buttons: where the last motion went
    };

    XiPointerListener() = default;
    ~XiPointerListener() { close(); }

    XiPointerListener(const XiPointerListener&) = delete;
    XiPointerListener& operator=(const XiPointerListener&) = delete;

    // False when the display does not open or lacks XInput 2.2.
    bool open(const QByteArray& display)
    {
        theDisplay = XOpenDisplay(display.constData());
        if (!theDisplay)
            return false;
        int event = 0, error = 0;
        if (!XQueryExtension(theDisplay, "XInputExtension", &theOpcode, &event, &error))
            return false;
        int major = 2, minor = 2;
        if (XIQueryVersion(theDisplay, &major, &minor) != Success)
            return false;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_Motion);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        XISelectEvents(theDisplay, DefaultRootWindow(theDisplay), &mask, 1);
        XSync(theDisplay, False);
        return true;
    }

    // Before the server goes: Xlib ends the process when a connection breaks.
    void close()
    {
        if (theDisplay)
            XCloseDisplay(theDisplay);
        theDisplay = nullptr;
    }

    // Reads what has come within waitMs (0: only what is queued now) into events().
    void read(int waitMs = 0)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            while (XPending(theDisplay) > 0) {
                XEvent event;
                XNextEvent(theDisplay, &event);
                take(event);
            }
            const int left = waitMs - int(timer.elapsed());
            if (left <= 0)
                break;
            pollfd poller{ConnectionNumber(theDisplay), POLLIN, 0};
            poll(&poller, 1, left);
        } while (true);
    }

    // Reads until the test holds or timeoutMs has passed; the test's last answer.
    template <class Test>
    bool waitFor(Test test, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!test()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            read(50);
        }
        return true;
    }

    const QList<Event>& events() const { return theEvents; }
    void clear() { theEvents.clear(); }

    QList<Event> buttons(int button) const
    {
        QList<Event> found;
        for (const Event& event : theEvents) {
            if (event.kind != Event::Motion && event.button == button)
                found << event;
        }
        return found;
    }

    // "press 1 at 10,20 | release 1 at 30,20": the button events, for messages.
    QString describeButtons() const
    {
        QStringList parts;
        for (const Event& event : theEvents) {
            if (event.kind == Event::Motion)
                continue;
            parts << QString("%1 %2 at %3,%4")
                         .arg(event.kind == Event::Press ? "press" : "release")
                         .arg(event.button)
                         .arg(event.position.x())
                         .arg(event.position.y());
        }
        return parts.join(" | ");
    }

    // Where the server has the pointer now.
    QPoint pointer()
    {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(theDisplay, DefaultRootWindow(theDisplay), &root, &child, &x, &y, &wx, &wy, &mask);
        return QPoint(x, y);
    }

    // Whether the pointer came within distance pixels of the point (motion events only).
    bool passedNear(const QPoint& point, int distance) const
    {
        for (const Event& event : theEvents) {
            if (event.kind == Event::Motion && (event.position - point).manhattanLength() <= distance)
                return true;
        }
        return false;
    }

private:
    void take(XEvent& event)
    {
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != theOpcode || !XGetEventData(theDisplay, cookie))
            return;
        Event seen;
        seen.position = theLast;
        switch (cookie->evtype) {
        case XI_Motion: {
            const auto* motion = static_cast<const XIDeviceEvent*>(cookie->data);
            seen.kind = Event::Motion;
            seen.position = theLast = QPoint(int(motion->root_x), int(motion->root_y));
            break;
        }
        case XI_RawButtonPress:
        case XI_RawButtonRelease:
            seen.kind = cookie->evtype == XI_RawButtonPress ? Event::Press : Event::Release;
            seen.button = static_cast<const XIRawEvent*>(cookie->data)->detail;
            break;
        default: XFreeEventData(theDisplay, cookie); return;
        }
        XFreeEventData(theDisplay, cookie);
        theEvents << seen;
    }

    Display* theDisplay = nullptr;
    int theOpcode = 0;
    QPoint theLast;
    QList<Event> theEvents;
};
