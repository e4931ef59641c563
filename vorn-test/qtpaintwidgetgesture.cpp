// The paint widget's gesture display: the driver's current gesture as one line at the bottom,
// kept at least a moment after the gesture started, and every gesture record in the log.

#include "vorn-test/logwindow.h"
#include "vorn-test/qtpaintwidget.h"

#include <QCoreApplication>
#include <QTimer>

namespace vorntest {

namespace {
// The values of a gesture record's code1. Any other value, such as 0, is displayed like a change:
// it replaces the text but leaves the clock alone.
enum GesturePhase { kPhaseBegin = 1, kPhaseChange = 2, kPhaseEnd = 3, kPhaseOnce = 4 };

// The thresholds are single-precision, like the values they are compared with, so that a value
// of exactly the threshold is not above it once both are widened.
constexpr float kPinchThreshold = 0.0004f;
constexpr float kRotateThreshold = 0.1f;
constexpr float kSplayThreshold = 0.004f;

// Looks the text up in the widget's translation context, so these free functions share their
// translations with its members.
QString translated(const char* text)
{
    return QtPaintWidget::tr(text);
}

// Both comparisons are strict, so a value of exactly plus or minus the threshold gets the plain
// text. With kPinchThreshold, 0.001 gives the expand text, -0.001 the pinch text and 0.0002 the
// plain one.
QString aboveBelow(double value, float threshold, const char* plain, const char* above, const char* below)
{
    if (value > double(threshold))
        return translated(above);
    if (value < -double(threshold))
        return translated(below);
    return translated(plain);
}

QString withDirectionAndPosition(const char* text, const GestureData& gesture)
{
    const auto& at = gesture.points[3];
    // The position comes from the fourth point. The casts cut towards zero, so (120.9, -5.7) is
    // shown as (120 , -5).
    return translated(text).arg(QtPaintWidget::gestureDirection(gesture)).arg(int(at.x)).arg(int(at.y));
}
} // namespace

void QtPaintWidget::receiveGesture(const GestureData& gesture, quint8 device)
{
    QCoreApplication::postEvent(this, new QtCustomGestureEvent(gesture, device));
}

QString QtPaintWidget::gestureDirection(const GestureData& gesture)
{
    switch (gesture.direction) {
    case _SwipeDirectionNone:
        return tr("none");
    case _SwipeDirectionLeft:
        return tr("left");
    case _SwipeDirectionRight:
        return tr("right");
    case _SwipeDirectionUp:
        return tr("up");
    case _SwipeDirectionDown:
        return tr("down");
    default:
        return tr("invalid direction");
    }
}

QString QtPaintWidget::gestureDescription(const GestureData& gesture)
{
    // Kinds 1 and 11 use the first value and kind 2 the second; the other kinds ignore both.
    const double scale = double(gesture.values[0]);
    const double rotation = double(gesture.values[1]);
    switch (gesture.kind) {
    case 1:
        return aboveBelow(scale, kPinchThreshold, "Pinch / Expand", "Pinch / Expand (Expand)", "Pinch / Expand (Pinch)");
    case 2:
        // Negative rotation is clockwise.
        return aboveBelow(rotation, kRotateThreshold, "Rotate", "Rotate (Anti-clockwise)", "Rotate (Clockwise)");
    case 3:
        return withDirectionAndPosition("Two finger drag (%1); position: (%2 , %3)", gesture);
    case 4:
        return withDirectionAndPosition("Three finger drag (%1); position: (%2 , %3)", gesture);
    case 5:
        return tr("Four finger drag (%1)").arg(gestureDirection(gesture));
    case 6:
        return withDirectionAndPosition("Drag (%1); position: (%2 , %3)", gesture);
    case 7:
        return tr("Tap");
    case 8:
        return tr("Two finger tap");
    case 9:
        return tr("Press");
    case 10:
        return tr("Press and tap");
    case 11:
        return aboveBelow(scale, kSplayThreshold, "Squeeze / Splay", "Squeeze / Splay (Splay)", "Squeeze / Splay (Squeeze)");
    case 12:
        return tr("Double tap");
    case 13:
        return tr("Two finger double tap");
    case 14:
        return tr("Three finger tap");
    case 15:
        return tr("Three finger double tap");
    case 16:
        return tr("Force press");
    case 17:
        return tr("Force drag");
    // The display then shows its device prefix with nothing after it.
    default:
        return QString();
    }
}

void QtPaintWidget::processGesture(const QtCustomGestureEvent& event)
{
    const int phase = event.gesture.code1;
    // Each record is logged before the display handles it, so an end record, which sets no text,
    // still appears in the log.
    displayInLogWindow(tr("%1 gesture event type: %2 phase: %3")
                           .arg(deviceLogLabel(event.device))
                           .arg(int(event.gesture.kind))
                           .arg(phase),
                       phase == kPhaseChange, Qt::black);
    displayCurrentGesture(event.gesture, event.device);
}

void QtPaintWidget::displayCurrentGesture(const GestureData& gesture, quint8 device)
{
    const int phase = gesture.code1;
    // An end leaves the text as it is and only arranges its removal, so a very short gesture can
    // still be read.
    if (phase == kPhaseEnd) {
        clearGestureTextAfterAdequateTime();
        return;
    }
    // Changes do not restart the clock, so the minimum time counts from the gesture's start and a
    // long gesture's text goes as soon as it ends.
    if (phase == kPhaseBegin || phase == kPhaseOnce)
        theGestureClock.restart();
    // A removal still pending from an earlier gesture would otherwise wipe the new text too soon.
    theGestureTextTimer->stop();
    theGestureText = tr("Current gesture for device %1: %2").arg(int(device)).arg(gestureDescription(gesture));
    updateGestureTextArea();
    // This phase stands for a whole gesture, so its removal is arranged at once instead of at an
    // end record.
    if (phase == kPhaseOnce)
        clearGestureTextAfterAdequateTime();
}

void QtPaintWidget::clearGestureTextAfterAdequateTime()
{
    // A running timer already covers the removal, so a second end record does not prolong the
    // wait.
    if (theGestureText.isEmpty() || theGestureTextTimer->isActive())
        return;
    // A text whose gesture never began (phases 0 and 2 only) has no clock to wait for.
    const qint64 elapsed = theGestureClock.isValid() ? theGestureClock.elapsed() : kGestureTextMs;
    // A gesture that ended after 300 ms waits another 500 ms; one that lasted 2000 ms is cleared
    // immediately.
    if (elapsed < kGestureTextMs) {
        theGestureTextTimer->start(int(kGestureTextMs - elapsed));
        return;
    }
    clearGestureText();
}

void QtPaintWidget::clearGestureText()
{
    theGestureText.clear();
    updateGestureTextArea();
}

void QtPaintWidget::updateGestureTextArea()
{
    // Only the bottom 40 pixels are scheduled for repainting, which spares the rest of the canvas
    // on each gesture record.
    update(QRect(0, height() - 40, width(), 40));
}

} // namespace vorntest
