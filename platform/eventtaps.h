#pragma once

#include "platform/quartzevent.h"

#include <QString>

#include <functional>
#include <memory>

// Session event taps on every program's input: the Linux counterpart of CGEventTapCreate with its
// run-loop source, for the mouse-tracking taps and the keystroke tap of the gestures app (the
// process's own posted events also have QuartzEventTap). The implementation here is for a program
// without a desktop: it makes no tap and takes no keyboard. The apps put the X11 one in place
// (X11EventTaps, through DesktopPlatform); tests put a fake that delivers events of their making.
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

    EventTaps() = default;
    virtual ~EventTaps() = default;

    EventTaps(const EventTaps&) = delete;
    EventTaps& operator=(const EventTaps&) = delete;

    // A tap at the session's tail for the event types whose bits (QuartzEventTap::maskBit) are in
    // typeMask, enabled, calling back on the thread that created it (which runs an event loop);
    // null when the system refuses it. Each call makes a tap of its own. A tap may outlive the
    // service that made it: from the service's end on it hears nothing and its own end touches
    // nothing of the service.
    virtual std::unique_ptr<Tap> createTap(quint64 typeMask, Option option, Callback callback);

    // Takes the whole keyboard for this process: key events reach no other program, the
    // desktop's shortcuts included, while a listen-only keyboard tap still sees them. True when
    // it is held; false, with the reason, when another program holds it or there is no session.
    // releaseKeyboard gives it back (nothing when it is not held).
    virtual bool grabKeyboard(QString* reason);
    virtual void releaseKeyboard();

    static EventTaps& instance();
    // The desktop's implementation or a test's fake; null restores the one without a desktop.
    static void setInstance(EventTaps* fake);
};
