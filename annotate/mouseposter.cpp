/*
 * Turns requests for a press, release, drag or move into Quartz mouse events and posts them
 * through SyntheticInput. postMouseEvent maps the input side's small kind numbers to left-button
 * event types, and PostMouseEventCGEventInterface builds and sends the event. Click counts come
 * from the shared ClickState, which a press advances and the other types only read. The posting
 * lock is taken first and ClickState's own lock inside it, so code holding the latter must not
 * post.
 */
#include "annotate/mouseposter.h"

#include "platform/maceventtype.h"
#include "platform/quartzevent.h"
#include "platform/syntheticinput.h"

#include <QGuiApplication>
#include <QLineF>
#include <QStyleHints>

#include <cmath>

namespace vornannotate {

namespace {

// Left-button types and plain moves both fall through to 0.
int buttonForType(int type)
{
    switch (type) {
    case MacEventType::RightMouseDown:
    case MacEventType::RightMouseUp:
    case MacEventType::RightMouseDragged:
        return 1;
    case MacEventType::OtherMouseDown:
    case MacEventType::OtherMouseUp:
    case MacEventType::OtherMouseDragged:
        return 2;
    default:
        return 0;
    }
}

bool isDownType(int type)
{
    return type == MacEventType::LeftMouseDown || type == MacEventType::RightMouseDown
        || type == MacEventType::OtherMouseDown;
}

bool carriesDelta(int type)
{
    return type == MacEventType::MouseMoved || type == MacEventType::LeftMouseDragged
        || type == MacEventType::RightMouseDragged || type == MacEventType::OtherMouseDragged;
}

int doubleClickIntervalMs()
{
    return QGuiApplication::styleHints() ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 400;
}

} // namespace

// A press continues the chain with the same button, less than kMaxDistance from the previous press
// and within the interval. Presses at (100, 100) and (110, 110), 200 ms apart with a 400 ms
// interval, are about 14.1 pixels apart and count 1, then 2.
qint64 ClickState::press(int button, const QPointF& point)
{
    QMutexLocker lock(&theMutex);
    const float distance = float(QLineF(point, theLastLocation).length());
    const bool continues = button == theLastButton && distance < kMaxDistance && theTimer.isValid()
        && theTimer.elapsed() < doubleClickIntervalMs();
    if (continues) {
        ++theState;
    } else {
        theState = 1;
        theLastButton = button;
    }
    // Measured from the latest press, not the first, so a chain may drift further than 17 pixels
    // in total.
    theTimer.restart();
    theLastLocation = point;
    return theState;
}

qint64 ClickState::current() const
{
    QMutexLocker lock(&theMutex);
    return theState;
}

// The button -1 matches no real button, so the next press counts 1.
void ClickState::reset()
{
    QMutexLocker lock(&theMutex);
    theLastButton = -1;
    theLastLocation = QPointF(-1e9, -1e9);
    theTimer.invalidate();
    theState = 0;
}

ClickState& ClickState::instance()
{
    static ClickState state;
    return state;
}

void postMouseEvent(unsigned char, int kind, int x, int y)
{
    switch (kind) {
    case MouseDown:
        PostMouseEventCGEventInterface(MacEventType::LeftMouseDown, x, y);
        break;
    case MouseUp:
        PostMouseEventCGEventInterface(MacEventType::LeftMouseUp, x, y);
        break;
    case MouseDrag:
        PostMouseEventCGEventInterface(MacEventType::LeftMouseDragged, x, y);
        break;
    case MouseMove:
        PostMouseEventCGEventInterface(MacEventType::MouseMoved, x, y);
        break;
    default:
        break;
    }
}

void PostMouseEventCGEventInterface(int type, double x, double y)
{
    // The driver thread and the main thread both post: a press's count and its post stay together,
    // so the counts arrive in the order they were given.
    static QMutex posting;
    QMutexLocker lock(&posting);
    SyntheticInput& input = SyntheticInput::instance();
    const int button = buttonForType(type);
    QuartzEvent event(type, QPointF(x, y));
    event.setIntegerField(QuartzEvent::MouseEventButtonNumber, button);
    // The delta must be read before posting, while the cursor is still at its old place: a cursor
    // at 99.6 and x = 103 give 103 - 100 = 3.
    if (carriesDelta(type)) {
        const QPointF cursor = input.cursorLocation();
        event.setIntegerField(QuartzEvent::MouseEventDeltaX, qint64(x - std::round(cursor.x())));
        event.setIntegerField(QuartzEvent::MouseEventDeltaY, qint64(y - std::round(cursor.y())));
    }
    ClickState& clicks = ClickState::instance();
    // A release or drag repeats the count of its press, so the up event of a double click also
    // carries 2.
    const qint64 count = isDownType(type) ? clicks.press(button, QPointF(x, y)) : clicks.current();
    if (type != MacEventType::MouseMoved)
        event.setIntegerField(QuartzEvent::MouseEventClickState, count);
    input.postQuartzEvent(event);
}

} // namespace vornannotate
