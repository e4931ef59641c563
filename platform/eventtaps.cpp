/*
 * Stands in where there is no desktop session: createTap() ignores its arguments and yields null,
 * grabKeyboard() refuses with a reason, and releaseKeyboard() therefore has nothing to undo.
 */
#include "platform/eventtaps.h"

#include "platform/platformservice.h"

std::unique_ptr<EventTaps::Tap> EventTaps::createTap(quint64, Option, Callback)
{
    return nullptr;
}

bool EventTaps::grabKeyboard(QString* reason)
{
    if (reason)
        *reason = QStringLiteral("there is no desktop session to take the keyboard from");
    return false;
}

void EventTaps::releaseKeyboard() {}

EventTaps& EventTaps::instance()
{
    return PlatformService<EventTaps>::get();
}

void EventTaps::setInstance(EventTaps* fake)
{
    PlatformService<EventTaps>::set(fake);
}
