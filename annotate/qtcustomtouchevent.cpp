/*
 * Registers the event type and fills the event with copies of one contact's values, so nothing in
 * it refers back to the posting thread.
 */
#include "annotate/qtcustomtouchevent.h"

namespace vornannotate {

// The static registers once, even when two threads ask first together.
QEvent::Type QtCustomTouchEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType(1100));
    return type;
}

QtCustomTouchEvent::QtCustomTouchEvent(Qt::TouchPointState state, int device, int touchId, int pixelX, int pixelY,
                                       const QPointF& normalised, double pressure, bool inverted)
    : QEvent(eventType())
    , state(state)
    , device(device)
    , touchId(touchId)
    , pixelX(pixelX)
    , pixelY(pixelY)
    , normalised(normalised)
    , pressure(pressure)
    , inverted(inverted)
{
}

} // namespace vornannotate
