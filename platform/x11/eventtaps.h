#pragma once

#include "platform/x11/quartzevent.h"

#include <functional>
#include <memory>

// Session event taps on other programs' input: the Linux counterpart of CGEventTapCreate with its
// run-loop source, for the mouse-tracking taps and the keystroke tap of the gestures app (the
// process's own posted events have QuartzEventTap). X lets no program watch or swallow another's
// input, so the system implementation refuses every tap and the callers take their warnings and
// retries; tests put a fake that delivers events of their making.
class EventTaps
{
public:
    enum Option {
        ListenOnly,   // sees events, cannot change or drop them
        ActiveFilter, // its callback may drop an event
    };
    enum Verdict { PassOn, Drop };

    // The callback is told QuartzEvent::TapDisabledByTimeout or TapDisabledByUserInput as the type
    // when the system switched the tap off.
    using Callback = std::function<Verdict(const QuartzEvent& event)>;

    class Tap
    {
    public:
        virtual ~Tap() = default;
        virtual void setEnabled(bool enabled) = 0;
        virtual bool isEnabled() const = 0;
    };

    virtual ~EventTaps() = default;

    // A tap at the session's tail for the event types whose bits (QuartzEventTap::maskBit) are in
    // typeMask, enabled, calling back on the thread that created it (which runs an event loop);
    // null when the system refuses it.
    virtual std::unique_ptr<Tap> createTap(quint64 typeMask, Option option, Callback callback);

    static EventTaps& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(EventTaps* fake);
};
