/*
 * Registers the event type once and builds the event that carries a gesture record and its device
 * handle.
 */
#include "vorn-test/qtcustomgestureevent.h"

namespace vorntest {

QEvent::Type QtCustomGestureEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType(1101));
    return type;
}

QtCustomGestureEvent::QtCustomGestureEvent(const GestureData& gesture, quint8 device)
    : QEvent(eventType()), gesture(gesture), device(device)
{
}

} // namespace vorntest
