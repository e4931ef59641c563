#pragma once

#include "vorn-test/touchposition.h"

#include <QEvent>
#include <QString>

namespace vorntest {

// One contact change posted to the paint widget from any thread. It carries the source's
// position; the widget turns it into a drawing point when it handles the event, in its own
// thread, so no other thread reads the widget's geometry.
class QtCustomTouchEvent : public QEvent
{
public:
    // 1100 unless another part of the process registered it first.
    static QEvent::Type eventType();

    QtCustomTouchEvent(Qt::TouchPointState state, int device, int touchId, const TouchPosition& position,
                       double pressure, bool eraser, const QString& label, BrushLabelPosition labelPosition);

    Qt::TouchPointState state; // pressed, moved or released
    int device;                // device handle, -1 for TUIO
    int touchId;               // contact number
    TouchPosition position;
    double pressure;
    bool eraser;
    QString label;
    BrushLabelPosition labelPosition;

    QPointF normalizedPosition() const { return position.normalized; }
};

} // namespace vorntest
