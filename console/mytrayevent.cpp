/*
 * Registers the event type on the first call and reuses it afterwards.
 */
#include "console/mytrayevent.h"

QEvent::Type MyTrayEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
