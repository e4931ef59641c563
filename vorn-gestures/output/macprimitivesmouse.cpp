// The mouse events of the primitives: the posting method, the Quartz and HID paths and the click
// state of the Quartz path.

#include "vorn-gestures/output/macprimitives.h"

#include "platform/syntheticinput.h"
#include "vorn-gestures/output/appeventtag.h"
#include "vorn-gestures/recognition/monotonicclock.h"
#include "vorn-gestures/shell/shellpreferences.h"
#include "vorn-gestures/shell/shellprocess.h"

#include <QLineF>
#include <QtDebug>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
using T = MacEventType;

// Keeps the scaled values within their fields: a pressure of 1.7 becomes 1.0 and so at most 255 or
// 65535.
double unitPressure(double pressure)
{
    return std::clamp(pressure, 0.0, 1.0);
}

// The motion from where the pointer is to the point, as the delta fields carry it.
QPoint deltaTo(double x, double y)
{
    // Reads the pointer as it is now, so the delta has to be taken before the event is posted.
    // With the pointer at x 99.6 and a target of 110, the delta is 110 - 100 = 10.
    const QPointF current = SyntheticInput::instance().cursorLocation();
    return QPoint(int(x - std::round(current.x())), int(y - std::round(current.y())));
}
}

// The preference is read on the first call only; a later change has no effect on this instance.
// The lock ends on return, which matters because clickStateFor takes the same non-recursive mutex
// later in the same post.
MacPrimitives::MouseMethod MacPrimitives::mouseMethod()
{
    QMutexLocker lock(&theMutex);
    if (theMouseMethod == Undecided)
        theMouseMethod =
            ShellPreferences::instance().getIntegerPreference(QStringLiteral("gestureuseiohidinterface"), 0) == 1
                ? IOHid
                : Quartz;
    return theMouseMethod;
}

void MacPrimitives::postMouseEvent(int type, int x, int y, bool tablet, quint64 tag, double pressure)
{
    // INT_MIN as the default leaves y as it is. With a minimum of 25, a y of 10 is posted as 25
    // and a y of 300 is unchanged.
    const int minimumY =
        ShellPreferences::instance().getIntegerPreference(QStringLiteral("gesture mouse min y"), INT_MIN);
    // Both paths get the 16-bit values, so desktop coordinates are expected within -32768 to
    // 32767.
    const qint16 x16 = qint16(x);
    const qint16 y16 = qint16(std::max(y, minimumY));
    if (mouseMethod() == IOHid)
        postIOHIDMouseEvent(type, x16, y16, tablet, pressure);
    else
        postCGMouseEvent(type, tablet, tag, x16, y16, pressure);
}

// Counts successive clicks for the click state field. It changes the shared state, so it must run
// once per posted event and in posting order. Two left presses 200 ms apart at (100,100) and
// (105,100), with a double-click time of 500 ms, give 1 and then 2; the release after each returns
// the same number as its press.
qint64 MacPrimitives::clickStateFor(int type, int button, const QPointF& position)
{
    QMutexLocker lock(&theMutex);
    ClickState& clicks = theClicks;
    // Moves and drags match neither branch below and return the current count unchanged, so a drag
    // carries the number of the press that began it.
    if (type < QuartzEvent::OtherMouseDragged) {
        const double distance = QLineF(position, clicks.lastPosition).length();
        if (T::isPress(type)) {
            const double now = currentTimeMS();
            // The double-click time is scaled by 1000 to match the millisecond clock. A negative
            // timerStart means no press has been seen yet, so the first press counts as 1.
            const double interval = ShellProcess::instance().getDoubleClickTime() * 1000;
            if (clicks.timerStart >= 0 && now - clicks.timerStart < interval && button == clicks.lastButton
                && distance < kClickDistance) {
                ++clicks.count;
            } else {
                clicks.count = 1;
                clicks.lastButton = button;
            }
            // Only a press sets the timer, so the interval is measured from press to press and a
            // long hold uses up part of it.
            clicks.timerStart = now;
            clicks.lastPosition = position;
        } else if (T::isRelease(type)) {
            // A release 17 or more from the press ends a drag and not a click. Pressed at
            // (100,100) and released at (140,100), the count drops to 0, and a quick press near
            // the release then gives 1 and not 2.
            if (distance >= kClickDistance)
                clicks.count = 0;
            clicks.lastPosition = position;
        }
    }
    return clicks.count;
}

// Tablet fields are added only to plain moves and to button 0 events; other buttons go out as
// ordinary mouse events even for a pen.
void MacPrimitives::postCGMouseEvent(int type, bool tablet, quint64 tag, double x, double y, double pressure)
{
    const int button = T::buttonOf(type);
    QuartzEvent event(type, QPointF(x, y));
    event.setIntegerField(QuartzEvent::MouseEventButtonNumber, button);
    if (T::isMove(type)) {
        const QPoint delta = deltaTo(x, y);
        event.setIntegerField(QuartzEvent::MouseEventDeltaX, delta.x());
        event.setIntegerField(QuartzEvent::MouseEventDeltaY, delta.y());
    }
    if (tablet && (type == QuartzEvent::MouseMoved || button == 0)) {
        event.setIntegerField(QuartzEvent::MouseEventSubtype, 1); // a tablet point
        event.setIntegerField(QuartzEvent::TabletEventPointX, qint64(x));
        event.setIntegerField(QuartzEvent::TabletEventPointY, qint64(y));
        const bool pressed = type == QuartzEvent::LeftMouseDown || type == QuartzEvent::LeftMouseDragged;
        event.setIntegerField(QuartzEvent::TabletEventPointButtons, pressed ? 1 : 0);
        // The same pressure at two scales: 0.5 gives 32767 here and 127 in the mouse field, as the
        // casts cut off the fraction.
        event.setIntegerField(QuartzEvent::TabletEventPointPressure, qint64(unitPressure(pressure) * 65535));
        event.setIntegerField(QuartzEvent::MouseEventPressure, qint64(unitPressure(pressure) * 255));
    }
    event.setIntegerField(QuartzEvent::MouseEventClickState, clickStateFor(type, button, QPointF(float(x), float(y))));
    // A tag of 0 is replaced by the app tag, by which isEventPostedByThisApp knows the event
    // again.
    event.setIntegerField(QuartzEvent::EventSourceUserData, qint64(tag ? tag : appEventTag()));
    SyntheticInput::instance().postQuartzEvent(event);
}

// Has no field for a tag. Below minor version 7 it hands the event to the Quartz path with tag 0,
// which marks it with the plain app tag.
void MacPrimitives::postIOHIDMouseEvent(int type, qint16 x, qint16 y, bool tablet, double pressure)
{
    if (ShellProcess::instance().getOSXMinorVersionNumber() < 7) {
        postCGMouseEvent(type, tablet, 0, x, y, pressure);
        return;
    }
    // The result is not used here; a post that fails is reported by the warning at the end.
    get_event_driver();
    HidSystemEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    if (type == QuartzEvent::LeftMouseDown || type == QuartzEvent::LeftMouseUp)
        event.data.pressure = quint8(unitPressure(pressure) * 255);
    if (T::isMove(type)) {
        const QPoint delta = deltaTo(x, y);
        event.data.dx = delta.x();
        event.data.dy = delta.y();
    }
    if (type >= QuartzEvent::OtherMouseDown && type <= QuartzEvent::OtherMouseDragged)
        event.data.buttonNumber = 2;
    // Unlike on the Quartz path, a plain move carries no tablet data here. The button stays 1
    // through down and drag and becomes 0 on release.
    if (tablet && (type == QuartzEvent::LeftMouseDown || type == QuartzEvent::LeftMouseUp
                   || type == QuartzEvent::LeftMouseDragged)) {
        event.data.subType = 1;
        event.data.tabletX = x;
        event.data.tabletY = y;
        event.data.tabletButtons = type == QuartzEvent::LeftMouseUp ? 0 : 1;
        event.data.tabletPressure = quint16(unitPressure(pressure) * 65535);
    }
    // A release leaves the cursor where it is.
    event.options = T::isRelease(type) ? 0u : quint32(HidSystemEvent::SetCursorPosition);
    if (!SyntheticInput::instance().postHidEvent(event))
        qWarning() << "Warning: Failed to post the mouse event: no uinput virtual pointer";
}

// Leaves out click state, deltas and pressure, and does not touch the click count that
// postCGMouseEvent keeps.
void MacPrimitives::postPlainMouseEvent(int type, int x, int y)
{
    QuartzEvent event(type, QPointF(x, y));
    if (type == QuartzEvent::LeftMouseDown || type == QuartzEvent::LeftMouseUp || type == QuartzEvent::LeftMouseDragged)
        event.setIntegerField(QuartzEvent::MouseEventButtonNumber, 0);
    event.setIntegerField(QuartzEvent::EventSourceUserData, qint64(appEventTag()));
    SyntheticInput::instance().postQuartzEvent(event);
}

// The deltas come from the caller and are not worked out from the pointer, so a probe can carry
// 0,0 while its position lies elsewhere.
void MacPrimitives::postTaggedMouseMove(int dx, int dy, quint64 tag, double x, double y)
{
    QuartzEvent event(QuartzEvent::MouseMoved, QPointF(x, y));
    event.setIntegerField(QuartzEvent::MouseEventDeltaX, dx);
    event.setIntegerField(QuartzEvent::MouseEventDeltaY, dy);
    event.setIntegerField(QuartzEvent::EventSourceUserData, qint64(tag ? tag : appEventTag()));
    SyntheticInput::instance().postQuartzEvent(event);
}

// Either test is enough: an event with another process ID still counts if it carries one of the
// app's tags.
bool MacPrimitives::isEventPostedByThisApp(const QuartzEvent& event)
{
    return event.integerField(QuartzEvent::EventSourceUnixProcessID) == ShellProcess::instance().currentProcessId()
        || isAppEventTag(quint64(event.integerField(QuartzEvent::EventSourceUserData)));
}

QPointF MacPrimitives::currentMouseLocation()
{
    return SyntheticInput::instance().cursorLocation();
}
