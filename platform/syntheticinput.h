#pragma once

#include "platform/maceventtype.h"
#include "platform/hidsystemevent.h"
#include "platform/quartzevent.h"

#include <QMutex>
#include <QPointF>

// A Quartz mouse event, as the apps post them in the user's session.
struct SyntheticMouseEvent : MacEventType
{
    int type = MouseMoved; // a mouse type of MacEventType
    QPointF position;      // global pixels
    int button = 0;        // the Quartz button number: 0 left, 1 right, 2 middle, 3 and up the others
    qint64 clickState = 0; // the click count the caller worked out

    bool operator==(const SyntheticMouseEvent& other) const
    {
        return type == other.type && position == other.position && button == other.button
            && clickState == other.clickState;
    }
};

// A scroll-wheel event in pixels: wheel 1 vertical (positive up), wheel 2 horizontal (positive
// left).
struct SyntheticScrollEvent
{
    int wheel1 = 0;
    int wheel2 = 0;

    bool operator==(const SyntheticScrollEvent& other) const
    {
        return wheel1 == other.wheel1 && wheel2 == other.wheel2;
    }
};

// A key going down or up: a macOS virtual key code and the Quartz modifier flags held with it
// (MacKeyTable).
struct SyntheticKeyEvent
{
    quint16 keyCode = 0;
    bool down = true;
    quint64 flags = 0;

    bool operator==(const SyntheticKeyEvent& other) const
    {
        return keyCode == other.keyCode && down == other.down && flags == other.flags;
    }
};

// One request to the session poster, as it was asked.
struct SyntheticEvent
{
    enum Kind { Mouse, Scroll, Key, Warp, Hid, Quartz };
    Kind kind = Mouse;
    SyntheticMouseEvent mouse;
    SyntheticScrollEvent scroll;
    SyntheticKeyEvent key;
    QPointF warp; // where a Warp put the cursor
    HidSystemEvent hid;
    QuartzEvent quartz; // as posted: its source process field is this process

    SyntheticEvent() = default;
    explicit SyntheticEvent(const SyntheticMouseEvent& event)
        : kind(Mouse)
        , mouse(event)
    {
    }
    explicit SyntheticEvent(const SyntheticScrollEvent& event)
        : kind(Scroll)
        , scroll(event)
    {
    }
    explicit SyntheticEvent(const SyntheticKeyEvent& event)
        : kind(Key)
        , key(event)
    {
    }
    explicit SyntheticEvent(const HidSystemEvent& event)
        : kind(Hid)
        , hid(event)
    {
    }
    explicit SyntheticEvent(const QuartzEvent& event)
        : kind(Quartz)
        , quartz(event)
    {
    }
    static SyntheticEvent warpTo(const QPointF& position)
    {
        SyntheticEvent request;
        request.kind = Warp;
        request.warp = position;
        return request;
    }
};

// Posts input into the user's session: the Linux counterpart of the Quartz event services
// (CGEventPost at the HID event tap, CGWarpMouseCursorPosition, the current pointer location and
// modifier flags) and of IOHIDPostEvent for the apps. The implementation here is for a program
// without a desktop: it answers false, except that HID mouse events go to the system's pointer
// (HidEventPoster) as they do everywhere; the apps put the X11 one in place (X11SyntheticInput,
// through DesktopPlatform). Thread-safe.
class SyntheticInput
{
public:
    SyntheticInput() = default;
    virtual ~SyntheticInput() = default;

    SyntheticInput(const SyntheticInput&) = delete;
    SyntheticInput& operator=(const SyntheticInput&) = delete;

    // True when the events reach the session.
    virtual bool isAvailable();
    // Moves the pointer to the event's position and, for the press and release types, presses or
    // releases its button (left for types 1, 2, 6; right for 3, 4, 7; the event's button number
    // for 25 to 27). Dragged types move with the pressed button held. False when it was not
    // posted.
    virtual bool postMouseEvent(const SyntheticMouseEvent& event);
    // Scrolls by the event's pixels. False when it was not posted.
    virtual bool postScrollEvent(const SyntheticScrollEvent& event);
    // Presses or releases the key, with the modifier keys of the flags held around it. False,
    // with nothing posted, for a key code that MacKeyTable does not map.
    virtual bool postKeyEvent(const SyntheticKeyEvent& event);
    // A Quartz event: mouse events as postMouseEvent, then to the listen-only taps
    // (QuartzEventTap) with where they landed; scroll-wheel and gesture events in their nearest
    // form where the session has one. False when it was not posted.
    virtual bool postQuartzEvent(const QuartzEvent& event);
    // An event for the HID event system. Mouse events go to the system's pointer through
    // HidEventPoster (a release keeps the cursor unless its options set the position); key events
    // to the session's keyboard. False when it was not posted.
    virtual bool postHidEvent(const HidSystemEvent& event);
    // Puts the cursor at a global pixel position without a mouse event.
    virtual bool warpCursor(const QPointF& position);
    // Where the pointer is in global pixels; without a session, where the last mouse event or
    // warp put it.
    virtual QPointF cursorLocation();
    // The Quartz modifier flags (MacKeyTable) of the modifier keys held down now; 0 without a
    // session.
    virtual quint64 modifierFlags();

    static SyntheticInput& instance();
    // The desktop's implementation or a test's fake; null restores the one without a desktop.
    static void setInstance(SyntheticInput* fake);

protected:
    // A mouse event or warp (of any kind) becomes the last posted location.
    void followLocation(const SyntheticEvent& event);
    // The event as this process posts it: its source process field set to this process.
    static QuartzEvent stamped(const QuartzEvent& event);
    QPointF lastPostedLocation() const;
    // A HID mouse event to the system's pointer.
    static bool postHidMouse(const HidSystemEvent& event);

private:
    mutable QMutex theLocationMutex;
    QPointF theLastLocation;
};
