/*
 * Answers for a program without a desktop: requests are refused, except that HID mouse events go
 * on to HidEventPoster. Mouse, Quartz, HID and warp requests first pass through followLocation(),
 * which remembers where they would put the pointer, and cursorLocation() reads that back.
 * theLocationMutex guards this one piece of state.
 */
#include "platform/syntheticinput.h"

#include "platform/hideventposter.h"
#include "platform/platformservice.h"

#include <unistd.h>

bool SyntheticInput::isAvailable()
{
    return false;
}

bool SyntheticInput::postMouseEvent(const SyntheticMouseEvent& event)
{
    // The location is followed although the event is refused, so cursorLocation() still reflects
    // it.
    followLocation(SyntheticEvent(event));
    return false;
}

bool SyntheticInput::postScrollEvent(const SyntheticScrollEvent&)
{
    return false;
}

bool SyntheticInput::postKeyEvent(const SyntheticKeyEvent&)
{
    return false;
}

bool SyntheticInput::postQuartzEvent(const QuartzEvent& event)
{
    followLocation(SyntheticEvent(event));
    return false;
}

bool SyntheticInput::postHidEvent(const HidSystemEvent& event)
{
    followLocation(SyntheticEvent(event));
    // Key events stop at the first test and give false; for mouse events the poster's answer is
    // the result.
    return event.isMouseEvent() && postHidMouse(event);
}

bool SyntheticInput::warpCursor(const QPointF& position)
{
    followLocation(SyntheticEvent::warpTo(position));
    return false;
}

QPointF SyntheticInput::cursorLocation()
{
    return lastPostedLocation();
}

quint64 SyntheticInput::modifierFlags()
{
    return 0;
}

bool SyntheticInput::postHidMouse(const HidSystemEvent& event)
{
    HidMouseEvent mouse;
    mouse.type = event.type;
    mouse.x = event.x;
    mouse.y = event.y;
    mouse.setsPosition = (event.options & HidSystemEvent::SetCursorPosition) != 0;
    return HidEventPoster::instance().postMouseEvent(mouse);
}

QuartzEvent SyntheticInput::stamped(const QuartzEvent& event)
{
    // Works on a copy, leaving the caller's event with its own source process.
    QuartzEvent posted = event;
    posted.setIntegerField(QuartzEvent::EventSourceUnixProcessID, getpid());
    return posted;
}

void SyntheticInput::followLocation(const SyntheticEvent& event)
{
    QPointF location;
    switch (event.kind) {
    case SyntheticEvent::Mouse: location = event.mouse.position; break;
    case SyntheticEvent::Warp: location = event.warp; break;
    case SyntheticEvent::Quartz:
        if (!event.quartz.isMouseEvent())
            return;
        location = event.quartz.location;
        break;
    case SyntheticEvent::Hid:
        // Without the SetCursorPosition bit the coordinates do not move the cursor: an event at
        // 40, 30 then leaves the last location unchanged.
        if (!event.hid.isMouseEvent() || !(event.hid.options & HidSystemEvent::SetCursorPosition))
            return;
        location = QPointF(event.hid.x, event.hid.y);
        break;
    // Scroll and key events carry no position.
    default: return;
    }
    QMutexLocker lock(&theLocationMutex);
    theLastLocation = location;
}

QPointF SyntheticInput::lastPostedLocation() const
{
    QMutexLocker lock(&theLocationMutex);
    return theLastLocation;
}

SyntheticInput& SyntheticInput::instance()
{
    return PlatformService<SyntheticInput>::get();
}

void SyntheticInput::setInstance(SyntheticInput* fake)
{
    PlatformService<SyntheticInput>::set(fake);
}
