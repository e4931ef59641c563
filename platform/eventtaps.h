#pragma once

#include "platform/quartzevent.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Session event taps on every program's input: the Linux counterpart of CGEventTapCreate with its
// run-loop source, for the mouse-tracking taps and the keystroke tap of the gestures app (the
// process's own posted events also have QuartzEventTap). The system implementation listens to X's
// raw input events (RawInputListener, one thread and X connection for all taps of the process,
// started with the first tap). X lets no client change or drop another's events, so a filtering
// tap is refused; a keystroke recorder takes the keyboard instead (grabKeyboard) while it
// records. Tests put a fake that delivers events of their making.
class EventTaps
{
public:
    enum Option {
        ListenOnly,   // sees events, cannot change or drop them
        ActiveFilter, // its callback may drop an event
    };
    enum Verdict { PassOn, Drop };

    // The callback is told QuartzEvent::TapDisabledByTimeout or TapDisabledByUserInput as the type
    // when the system switched the tap off (X never does). A listen-only tap's verdict is ignored.
    using Callback = std::function<Verdict(const QuartzEvent& event)>;

    class Tap
    {
    public:
        virtual ~Tap() = default;
        virtual void setEnabled(bool enabled) = 0;
        virtual bool isEnabled() const = 0;
    };

    // Taps of the display (empty: $DISPLAY). A tap may outlive the object that made it (a holder
    // of its own that the process's end destroys later): from the object's end on it hears nothing
    // and its own end touches nothing of the object.
    explicit EventTaps(const QByteArray& display = QByteArray());
    virtual ~EventTaps();

    EventTaps(const EventTaps&) = delete;
    EventTaps& operator=(const EventTaps&) = delete;

    // A tap at the session's tail for the event types whose bits (QuartzEventTap::maskBit) are in
    // typeMask, enabled, calling back on the thread that created it (which runs an event loop);
    // null when the system refuses it: a filtering tap, or no X server with XInput 2.2. Each call
    // makes a tap of its own. A listener whose server went away is started afresh here, and when
    // a tap is enabled again.
    virtual std::unique_ptr<Tap> createTap(quint64 typeMask, Option option, Callback callback);

    // Takes the whole keyboard for this process (KeyboardGrab): key events reach no other
    // program, the desktop's shortcuts included, while a listen-only keyboard tap still sees
    // them. True when it is held; false, with the reason, when another program holds it or there
    // is no X server. releaseKeyboard gives it back (nothing when it is not held).
    virtual bool grabKeyboard(QString* reason);
    virtual void releaseKeyboard();

    static EventTaps& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(EventTaps* fake);

private:
    class RawTap;
    struct State;

    std::shared_ptr<State> theState;
};
