/*
 * Carries a copy of a driver record in a Qt event whose type is registered once, on first use.
 */
#include "appkit/driver/hxevent.h"

namespace vorntuio {

HXEvent::HXEvent(unsigned long context, const _PointerEvent& record)
    : QEvent(eventType())
    , theContext(context)
    , theRecord(record)
{
}

QEvent::Type HXEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType(QEvent::User + 1));
    return type;
}

} // namespace vorntuio
