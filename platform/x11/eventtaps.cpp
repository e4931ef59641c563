#include "platform/x11/eventtaps.h"
#include "platform/platformservice.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(tapsLog, "vorn.platform.eventtaps", QtWarningMsg)
}

std::unique_ptr<EventTaps::Tap> EventTaps::createTap(quint64 typeMask, Option option, Callback)
{
    qCDebug(tapsLog) << "event tap for mask" << Qt::hex << typeMask << (option == ActiveFilter ? "(filter)" : "(listener)")
                     << "asked for: X lets no program watch another's input";
    return nullptr;
}

EventTaps& EventTaps::instance()
{
    return PlatformService<EventTaps>::get();
}

void EventTaps::setInstance(EventTaps* fake)
{
    PlatformService<EventTaps>::set(fake);
}
