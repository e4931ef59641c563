#pragma once

// A second X client of a test that watches every client's input through XInput 2.2 on the root
// window, the way any desktop program could: it tells which buttons, keys and motions reached the
// server, whoever sent them. Raw events (keys, buttons, motion) reach the root whatever window
// lies under the pointer; pointer motion with its root position reaches it only where no window
// under the pointer takes motion itself (the pointer tests map none of their own there).
// Include it after the Qt headers: Xlib defines macros that some of them refuse.

#include "xroot.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <poll.h>

#include <algorithm>
#include <initializer_list>

class XInputListener
{
public:
    struct Event
    {
        // XI_RawKeyPress, XI_RawKeyRelease, XI_RawButtonPress, XI_RawButtonRelease, XI_RawMotion,
        // or XI_Motion (the pointer's motion with its root position)
        int type = 0;
        int detail = 0;           // the key code or button
        KeySym keysym = NoSymbol; // of a key, in the keymap when it was read, without modifiers
        QPoint position;          // XI_Motion: where it went; the others: where the last XI_Motion went
        bool operator==(const Event& other) const { return type == other.type && detail == other.detail; }
    };

    XInputListener() = default;
    ~XInputListener() { close(); }
    XInputListener(const XInputListener&) = delete;
    XInputListener& operator=(const XInputListener&) = delete;

    // False when the display does not open or lacks XInput 2.2.
    bool open(const QByteArray& display)
    {
        theDisplay = XOpenDisplay(display.constData());
        int event = 0, error = 0, major = 2, minor = 2;
        if (!theDisplay || !XQueryExtension(theDisplay, "XInputExtension", &theOpcode, &event, &error)
            || XIQueryVersion(theDisplay, &major, &minor) != Success)
            return false;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        for (int type : {XI_RawKeyPress, XI_RawKeyRelease, XI_RawButtonPress, XI_RawButtonRelease, XI_RawMotion, XI_Motion})
            XISetMask(bits, type);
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

    // Reads into events() what has come so far and within waitMs more. The posters wait for each
    // request to be handled, and the events it caused are queued here before the answer to this
    // connection's round trip.
    void read(int waitMs = 0)
    {
        QElapsedTimer timer;
        timer.start();
        XSync(theDisplay, False);
        for (;;) {
            while (XPending(theDisplay) > 0)
                take();
            const int left = waitMs - int(timer.elapsed());
            if (left <= 0)
                return;
            pollfd poller{ConnectionNumber(theDisplay), POLLIN, 0};
            poll(&poller, 1, left);
        }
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

    // Every event so far; events() is empty after it.
    QList<Event> drain()
    {
        read();
        QList<Event> events;
        events.swap(theEvents);
        return events;
    }

    // The events of the types so far, in order; the others are dropped.
    QList<Event> drain(std::initializer_list<int> types)
    {
        QList<Event> matching;
        for (const Event& event : drain()) {
            if (std::find(types.begin(), types.end(), event.type) != types.end())
                matching.append(event);
        }
        return matching;
    }

    // The presses and releases of the button in events(), in order.
    QList<Event> buttons(int button) const
    {
        QList<Event> found;
        for (const Event& event : theEvents) {
            if (isButton(event) && event.detail == button)
                found << event;
        }
        return found;
    }

    // "press 1 at 10,20 | release 1 at 30,20": the button events in events(), for messages.
    QString describeButtons() const
    {
        QStringList parts;
        for (const Event& event : theEvents) {
            if (!isButton(event))
                continue;
            parts << QString("%1 %2 at %3,%4")
                         .arg(event.type == XI_RawButtonPress ? "press" : "release")
                         .arg(event.detail)
                         .arg(event.position.x())
                         .arg(event.position.y());
        }
        return parts.join(" | ");
    }

    // Whether the pointer's motion in events() came within distance pixels of the point.
    bool passedNear(const QPoint& point, int distance) const
    {
        return std::any_of(theEvents.begin(), theEvents.end(), [&](const Event& event) {
            return event.type == XI_Motion && (event.position - point).manhattanLength() <= distance;
        });
    }

    // Where the server has the pointer now.
    QPoint pointer() { return rootPointer(theDisplay); }

    KeyCode keycode(KeySym keysym) { return XKeysymToKeycode(theDisplay, keysym); }
    Display* display() const { return theDisplay; }

    static Event key(bool press, int code) { return {press ? XI_RawKeyPress : XI_RawKeyRelease, code, NoSymbol, {}}; }
    static Event button(bool press, int button)
    {
        return {press ? XI_RawButtonPress : XI_RawButtonRelease, button, NoSymbol, {}};
    }

private:
    static bool isButton(const Event& event)
    {
        return event.type == XI_RawButtonPress || event.type == XI_RawButtonRelease;
    }

    void take()
    {
        XEvent event;
        XNextEvent(theDisplay, &event);
        if (event.type == MappingNotify) {
            // Keeps the keysyms of later keys true to the keymap a poster changed.
            XRefreshKeyboardMapping(&event.xmapping);
            return;
        }
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != theOpcode || !XGetEventData(theDisplay, &cookie))
            return;
        Event seen{cookie.evtype, 0, NoSymbol, theLast};
        if (cookie.evtype == XI_Motion) {
            const auto* motion = static_cast<const XIDeviceEvent*>(cookie.data);
            seen.position = theLast = QPoint(int(motion->root_x), int(motion->root_y));
        } else {
            const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
            seen.detail = raw->detail;
            if (raw->evtype == XI_RawKeyPress || raw->evtype == XI_RawKeyRelease)
                seen.keysym = XkbKeycodeToKeysym(theDisplay, KeyCode(raw->detail), 0, 0);
        }
        XFreeEventData(theDisplay, &cookie);
        theEvents.append(seen);
    }

    Display* theDisplay = nullptr;
    int theOpcode = 0;
    QPoint theLast;
    QList<Event> theEvents;
};
