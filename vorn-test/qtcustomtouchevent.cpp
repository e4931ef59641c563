/*
 * Registers one event type and builds the event that carries a contact change to the paint widget.
 */
#include "vorn-test/qtcustomtouchevent.h"

namespace vorntest {

QEvent::Type QtCustomTouchEvent::eventType()
{
    // Registered at the first call only: another registration would return a different number,
    // which the widget's event() would not recognise.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType(1100));
    return type;
}

QtCustomTouchEvent::QtCustomTouchEvent(Qt::TouchPointState state, int device, int touchId,
                                       const TouchPosition& position, double pressure, bool eraser,
                                       const QString& label, BrushLabelPosition labelPosition)
    : QEvent(eventType()),
      state(state),
      device(device),
      touchId(touchId),
      position(position),
      pressure(pressure),
      eraser(eraser),
      label(label),
      labelPosition(labelPosition)
{
}

} // namespace vorntest
