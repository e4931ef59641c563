#pragma once

// A second X client of a test that watches every client's input as XInput 2.2 raw events on the
// root window, the way any desktop program could: it tells which buttons, keys and motions
// reached the server, whoever sent them. Include it after the Qt headers: Xlib defines macros
// that some of them refuse.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <poll.h>

#include <algorithm>

class XInputListener
{
public:
    struct Event
    {
        int type = 0;   // XI_RawKeyPress, XI_RawKeyRelease, XI_RawButtonPress, XI_RawButtonRelease, XI_RawMotion
        int detail = 0; // the key code or button
        KeySym keysym = NoSymbol; // of a key, in the keymap when it was read, without modifiers
        bool operator==(const Event& other) const { return type == other.type && detail == other.detail; }
    };

    XInputListener() = default;
    ~XInputListener() { close(); }
    XInputListener(const XInputListener&) = delete;
    XInputListener& operator=(const XInputListener&) = delete;

    bool open(const QByteArray& display)
    {
        theDisplay = XOpenDisplay(display.constData());
        int event = 0, error = 0, major = 2, minor = 2;
        if (!theDisplay || !XQueryExtension(theDisplay, "XInputExtension", &theOpcode, &event, &error)
            || XIQueryVersion(theDisplay, &major, &minor) != Success)
            return false;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        for (int type : {XI_RawKeyPress, XI_RawKeyRelease, XI_RawButtonPress, XI_RawButtonRelease, XI_RawMotion})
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

    // Every raw event so far, and the key codes of keymap changes (MappingNotify) in *mappings.
    // The posters wait for each request to be handled, and the events it caused are queued here
    // before the answer to this connection's round trip.
    QList<Event> drain(QList<int>* mappings = nullptr)
    {
        XSync(theDisplay, False);
        QList<Event> events = theKept;
        theKept.clear();
        while (XPending(theDisplay) > 0)
            take(&events, mappings);
        return events;
    }

    // Raw events of the types, in order.
    QList<Event> drain(std::initializer_list<int> types)
    {
        QList<Event> matching;
        for (const Event& event : drain()) {
            if (std::find(types.begin(), types.end(), event.type) != types.end())
                matching.append(event);
        }
        return matching;
    }

    // Waits until count raw events of the type came (for input of other processes); false after
    // timeoutMs. The events waited for are kept for the next drain.
    bool waitFor(int type, int count, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            while (XPending(theDisplay) > 0)
                take(&theKept, nullptr);
            if (std::count_if(theKept.begin(), theKept.end(), [type](const Event& e) { return e.type == type; }) >= count)
                return true;
            const int left = timeoutMs - int(timer.elapsed());
            if (left <= 0)
                return false;
            pollfd poller{ConnectionNumber(theDisplay), POLLIN, 0};
            poll(&poller, 1, left);
        }
    }

    KeyCode keycode(KeySym keysym) { return XKeysymToKeycode(theDisplay, keysym); }
    Display* display() const { return theDisplay; }

    static Event key(bool press, int code) { return {press ? XI_RawKeyPress : XI_RawKeyRelease, code, NoSymbol}; }
    static Event button(bool press, int button) { return {press ? XI_RawButtonPress : XI_RawButtonRelease, button, NoSymbol}; }

private:
    void take(QList<Event>* events, QList<int>* mappings)
    {
        XEvent event;
        XNextEvent(theDisplay, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            if (mappings && event.xmapping.request == MappingKeyboard)
                mappings->append(event.xmapping.first_keycode);
            return;
        }
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != theOpcode || !XGetEventData(theDisplay, &cookie))
            return;
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        Event seen{raw->evtype, raw->detail, NoSymbol};
        if (raw->evtype == XI_RawKeyPress || raw->evtype == XI_RawKeyRelease)
            seen.keysym = XkbKeycodeToKeysym(theDisplay, KeyCode(raw->detail), 0, 0);
        events->append(seen);
        XFreeEventData(theDisplay, &cookie);
    }

    Display* theDisplay = nullptr;
    int theOpcode = 0;
    QList<Event> theKept;
};
