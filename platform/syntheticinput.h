#pragma once

#include "platform/eventrecorder.h"
#include "platform/maceventtype.h"
#include "platform/hidsystemevent.h"
#include "platform/quartzevent.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QPointF>

#include <memory>

class XTestConnection;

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
// modifier flags) and of IOHIDPostEvent for the apps. It uses XTEST on the X server of the display
// it was given ($DISPLAY by default), connecting on first use. Without one it only records and
// answers false; a server that went away is logged once and asked for again at the next call.
// Either way it records every request (the latest kRecordLimit of them). Nothing it pressed stays
// down: the keys and buttons still held when it goes are released. Thread-safe: calls are
// serialised.
class SyntheticInput
{
public:
    static constexpr int kRecordLimit = 4096;
    // X knows wheels only as button clicks. One click scrolls about three lines, which is what
    // this many pixels are worth in a Quartz scroll event; smaller amounts add up until they make
    // a click.
    static constexpr int kPixelsPerWheelStep = 30;
    // Clicks of one scroll event beyond this are dropped, so a runaway amount cannot stall the
    // poster.
    static constexpr int kMaxWheelStepsPerEvent = 100;
    // A magnify gesture is Control and one wheel click per this much magnification (thousandths:
    // 10 %), the rest carried to the next step as with scrolling.
    static constexpr int kMagnificationPerStep = 100;

    explicit SyntheticInput(const QByteArray& display = QByteArray());
    virtual ~SyntheticInput();

    SyntheticInput(const SyntheticInput&) = delete;
    SyntheticInput& operator=(const SyntheticInput&) = delete;

    // True when the events reach an X server with XTEST.
    virtual bool isAvailable();
    // Moves the pointer to the event's position and, for the press and release types, presses or
    // releases its button (left for types 1, 2, 6; right for 3, 4, 7; the event's button number
    // for 25 to 27). Dragged types move with the pressed button held. The click state is only
    // recorded: X counts clicks itself. False when it was not posted.
    virtual bool postMouseEvent(const SyntheticMouseEvent& event);
    // Scrolls as X wheel buttons 4 and 5 (wheel 1 up, down) and 6 and 7 (wheel 2 left, right),
    // one click per kPixelsPerWheelStep pixels. False when it was not posted.
    virtual bool postScrollEvent(const SyntheticScrollEvent& event);
    // Presses or releases the key, with the modifier keys of the flags held around it. A key
    // whose keysym the keymap lacks goes through a spare key code bound to it from the press to
    // the release. False, with nothing posted, for a key code that MacKeyTable does not map or a
    // modifier that the keymap lacks.
    virtual bool postKeyEvent(const SyntheticKeyEvent& event);
    // A Quartz event. Mouse events go as postMouseEvent does (the button of the other-button types
    // from the button-number field), then to the listen-only taps (QuartzEventTap) with where they
    // landed; scroll-wheel events scroll by their delta fields (axis 1 vertical, axis 2
    // horizontal) as pixels. Gesture events take their nearest X form: a magnification as
    // Control and wheel clicks (kMagnificationPerStep), a page swipe right or left as the
    // XF86Back or XF86Forward key, smart zoom as Control+0. Other gestures (rotation, force click,
    // dock swipes, the gesture brackets) and tablet and key events have no counterpart here: they
    // are recorded, written to the debug log and answered false.
    virtual bool postQuartzEvent(const QuartzEvent& event);
    // An event for the HID event system. Mouse events go to the system's pointer through
    // HidEventPoster (a release keeps the cursor unless its options set the position). Key events
    // press and release the key of their key code through MacKeyTable, with the modifier keys
    // that the last flags-changed event holds down; the special keys (system-defined aux control
    // buttons) press their XF86 keys. Tablet-proximity events have no counterpart here: recorded,
    // written to the debug log and answered false.
    virtual bool postHidEvent(const HidSystemEvent& event);
    // Puts the cursor at a global pixel position without a mouse event.
    virtual bool warpCursor(const QPointF& position);
    // Where the pointer is in global pixels; without an X server, where the last mouse event or
    // warp put it.
    virtual QPointF cursorLocation();
    // The Quartz modifier flags (MacKeyTable) of the modifier keys held down now; 0 without an X
    // server.
    virtual quint64 modifierFlags();

    // The recorded requests, oldest first, and their removal.
    QList<SyntheticEvent> posted() const;
    void clearPosted();

    static SyntheticInput& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(SyntheticInput* fake);

protected:
    // Records a request; a mouse event or warp also becomes the last posted location.
    void record(const SyntheticEvent& event);
    // The event as this process posts it: its source process field set to this process.
    static QuartzEvent stamped(const QuartzEvent& event);
    QPointF lastPostedLocation() const;

private:
    XTestConnection* connection();
    bool postMouse(XTestConnection& x, const SyntheticMouseEvent& event);
    bool pressButton(XTestConnection& x, int button, bool press);
    bool postClicks(XTestConnection& x, qint64& remainder, int amount, int perStep, int positiveButton,
                    int negativeButton);
    bool postKeysym(XTestConnection& x, quint32 keysym, bool down);
    bool tapKeysyms(XTestConnection& x, const QList<quint32>& modifiers, quint32 keysym);
    bool postGesture(XTestConnection& x, const QuartzEvent& event);
    bool postHidKey(XTestConnection& x, const HidSystemEvent& event);
    bool setHidModifiers(XTestConnection& x, quint64 flags);
    void releaseHeld(XTestConnection& x);

    const QByteArray theDisplayName;
    EventRecorder<SyntheticEvent> theRecorder{kRecordLimit};
    mutable QMutex theMutex;
    std::unique_ptr<XTestConnection> theConnection;
    bool theFailureLogged = false;
    QPointF theLastLocation;
    qint64 theWheel1Remainder = 0;
    qint64 theWheel2Remainder = 0;
    qint64 theMagnifyRemainder = 0;
    // What is held down now: buttons, keys (with the spare code of a keysym the keymap lacks) and
    // the modifier keys of the HID flags.
    QSet<int> theHeldButtons;
    QSet<quint8> theHeldKeys;
    QHash<quint32, quint8> theSpareCodes;
    quint64 theHidFlags = 0;
};
