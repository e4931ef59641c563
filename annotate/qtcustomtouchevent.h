#pragma once

#include <QEvent>
#include <QPointF>

namespace vornannotate {

// One contact change posted to a paint widget from the driver's thread.
class QtCustomTouchEvent : public QEvent
{
public:
    // 1100 unless another part of the process registered it first.
    static QEvent::Type eventType();

    QtCustomTouchEvent(Qt::TouchPointState state, int device, int touchId, int pixelX, int pixelY,
                       const QPointF& normalised, double pressure, bool inverted);

    Qt::TouchPointState state; // pressed, moved or released
    int device;
    int touchId;
    int pixelX; // widget pixels, truncated
    int pixelY;
    QPointF normalised;
    double pressure; // 0..1, -1 for none
    bool inverted;   // the pen's invert switch; not used for drawing
};

} // namespace vornannotate
