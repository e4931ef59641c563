// The paint widget's driver and TUIO contacts: posted from any thread, drawn and logged in the
// widget's own.

#include "vorn-test/logwindow.h"
#include "vorn-test/qtcustomtouchevent.h"
#include "vorn-test/qtpaintwidget.h"

#include <QCoreApplication>

#include <cmath>

namespace vorntest {

namespace {
// A move longer than this (in normalised units) is logged in red: a jump worth looking at.
constexpr double kJumpDistance = 0.08;

// Keeps six significant digits, so 1/3 is logged as 0.333333 and 0.00001 as 1e-05.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}
} // namespace

void QtPaintWidget::addTouch(int device, int touchId, const TouchPosition& position, const QString& label,
                             BrushLabelPosition labelPosition, double pressure, bool eraser)
{
    postTouchEvent(Qt::TouchPointPressed, device, touchId, position, pressure, eraser, label, labelPosition);
}

void QtPaintWidget::updateTouch(int device, int touchId, const TouchPosition& position, double pressure)
{
    // The eraser flag and the label are placeholders here: the press gave both to the brush, and
    // processTouchMoved reads neither.
    postTouchEvent(Qt::TouchPointMoved, device, touchId, position, pressure, false, QString(), LabelBeside);
}

void QtPaintWidget::removeTouch(int device, int touchId)
{
    // A release has no place of its own, so it carries a default position; processTouchReleased
    // uses only the device and the touch id.
    postTouchEvent(Qt::TouchPointReleased, device, touchId, TouchPosition(), PaintBrush::kNoPressure, false, QString(),
                   LabelBeside);
}

void QtPaintWidget::postTouchEvent(Qt::TouchPointState state, int device, int touchId, const TouchPosition& position,
                                   double pressure, bool eraser, const QString& label,
                                   BrushLabelPosition labelPosition)
{
    // The event has to be on the heap, because Qt's queue owns it from here and deletes it after
    // delivery.
    QCoreApplication::postEvent(
        this, new QtCustomTouchEvent(state, device, touchId, position, pressure, eraser, label, labelPosition));
}

QPointF QtPaintWidget::drawingPoint(const TouchPosition& position) const
{
    // With scaling off, the global screen point is mapped into the widget, so the stroke lies
    // where the contact is on the screen. A source without such a point falls back to the scaled
    // mapping, where (0.5, 0.25) in a widget of 800 by 600 is drawn at (400, 150).
    if (position.screen.isValid() && !theRenderScaled)
        return QPointF(mapFromGlobal(position.screen.toPointF().toPoint()));
    return QPointF(position.normalized.x() * width(), position.normalized.y() * height());
}

void QtPaintWidget::processTouchEvent(const QtCustomTouchEvent& event)
{
    switch (event.state) {
    case Qt::TouchPointReleased:
        processTouchReleased(event);
        break;
    case Qt::TouchPointMoved:
        processTouchMoved(event);
        break;
    case Qt::TouchPointPressed:
        processTouchPressed(event);
        break;
    default:
        break;
    }
    // Stored after the handler has run, because processTouchMoved measures its delta from the
    // previous entry; stored earlier, each delta would be zero.
    theLastLoggedPositions[event.device][event.touchId] = event.normalizedPosition();
}

void QtPaintWidget::processTouchPressed(const QtCustomTouchEvent& event)
{
    // The map creates the brush of a new contact here; a second press without a release in between
    // starts the existing brush again.
    theBrushes[event.device][event.touchId].startBrush(*this, drawingPoint(event.position), event.touchId,
                                                        kTouchColours, event.label, event.labelPosition,
                                                        event.pressure, event.eraser);
    const QPointF at = event.normalizedPosition();
    QString line = tr("%1 stylus %2 DOWN at coordinates ( %3 %4 )")
                       .arg(deviceLogLabel(event.device))
                       .arg(event.touchId)
                       .arg(number(at.x()), number(at.y()));
    if (event.pressure != PaintBrush::kNoPressure)
        line = tr("%1 stylus %2 DOWN at coordinates ( %3 %4 ) pressure: %5%")
                   .arg(deviceLogLabel(event.device))
                   .arg(event.touchId)
                   .arg(number(at.x()), number(at.y()), number(event.pressure * 100));
    displayInLogWindow(line, false, Qt::black);
}

void QtPaintWidget::processTouchMoved(const QtCustomTouchEvent& event)
{
    theBrushes[event.device][event.touchId].moveBrush(*this, drawingPoint(event.position), kTouchColours,
                                                       event.pressure);
    const QPointF at = event.normalizedPosition();
    // value() inserts nothing and yields (0, 0) for an unknown contact, so a move without a press
    // is measured from the origin. A move from (0.10, 0.10) to (0.16, 0.18) has the delta (0.06,
    // 0.08) and the distance 0.1, which is above kJumpDistance and so red.
    const QPointF delta = at - theLastLoggedPositions.value(event.device).value(event.touchId);
    QString line = tr("%1 stylus %2 MOVE to coordinates ( %3 %4 ), delta: ( %5 %6 )")
                       .arg(deviceLogLabel(event.device))
                       .arg(event.touchId)
                       .arg(number(at.x()), number(at.y()), number(delta.x()), number(delta.y()));
    if (event.pressure != PaintBrush::kNoPressure)
        line += tr(" pressure: %1%").arg(number(event.pressure * 100));
    const double distance = std::sqrt(delta.x() * delta.x() + delta.y() * delta.y());
    displayInLogWindow(line, true, distance > kJumpDistance ? Qt::red : Qt::black);
}

void QtPaintWidget::processTouchReleased(const QtCustomTouchEvent& event)
{
    // The brush has to be told to leave the widget before its map entry is destroyed. Dropping the
    // entry also makes the next press with this id begin with a fresh brush.
    BrushMap& device = theBrushes[event.device];
    device[event.touchId].removeBrush(*this);
    device.remove(event.touchId);
    displayInLogWindow(tr("%1 stylus %2 UP").arg(deviceLogLabel(event.device)).arg(event.touchId), false, Qt::black);
}

} // namespace vorntest
