/*
 * Translates touch reports over a Simulator window into queued mouse and modifier records. Each
 * report goes to a one-finger or a two-finger step, and both work on one shared Mode that
 * remembers the undecided press, the held button and the start of a two-finger gesture. The
 * two-finger step looks up the window through Accessibility when the gesture begins, and leaves a
 * flag that keeps the remaining finger from pressing. The order of the records matters, since
 * modifiers and pointer position must be set before the button goes down.
 */
#include "vorn-gestures/engine/iossimulatormode.h"

#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/recognition/monotonicclock.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/uielementhelpers.h"

#include <QtDebug>

#include <atomic>
#include <cmath>

namespace {
using Q = QueuedMouseEvent;

const QString kSimulatorBundle = QStringLiteral("com.apple.iphonesimulator");
constexpr int kTitleBarHeight = 22;
constexpr double kPressDistance = 6;
constexpr double kPressDelayMs = 150;
constexpr qint32 kOptionFlags = 0x80000;
constexpr qint32 kOptionShiftFlags = 0xA0000;

// singleDown without buttonDown means that a finger is down but its press is still undecided. The
// window and pinch fields are set when a two-finger gesture begins and are used only while
// windowFound is true.
struct Mode
{
    bool singleDown = false;
    bool buttonDown = false;
    double downTime = 0;
    Vector2D downPoint = kZeroVector;
    Vector2D lastPoint = kZeroVector;
    bool twoFingerActive = false;
    bool windowFound = false;
    bool modifierHeld = false;
    Vector2D windowOrigin = kZeroVector;
    Vector2D windowSize = kZeroVector;
    Vector2D pinchCentre = kZeroVector;
    Vector2D startFirst = kZeroVector;
    Vector2D startSecond = kZeroVector;
};

Mode& mode()
{
    static Mode state;
    return state;
}

std::atomic<bool> gAccessibilityErrorLogged{false};

void queue(const QueuedMouseEvent& record, bool replace = true)
{
    QMutexLocker lock(&eventQueueMutex());
    enqueueMouseEvent(replace, record);
}

void queueMouse(qint32 type, const Vector2D& point)
{
    queue(Q::mouse(type, false, false, 0, 1.0, point));
}

void queueFlags(qint32 flags, bool replace = true)
{
    queue(Q::flags(flags), replace);
}

// The element belongs to the Simulator: its process is the one running application with the
// Simulator's bundle identifier (this desktop names processes by pid, not by bundle).
bool isSimulatorElement(const AccessibilityElement& element)
{
    QVariant pid;
    if (Accessibility::instance().copyAttributeValue(element, QStringLiteral("AXPid"), &pid) != Accessibility::Success)
        return false;
    const qint64 simulator = ShellDesktop::instance().pidForBundleIdentifier(kSimulatorBundle);
    // Zero is ruled out first, because toLongLong gives 0 for a value it cannot convert, which
    // would then match a lookup that found no process.
    return simulator != 0 && pid.toLongLong() == simulator;
}

void oneFinger(Mode& state, const HXStylus& contact)
{
    const Vector2D point = contact.screenPosition;
    // After a two-finger gesture the finger that stays down is ignored until it lifts, and only
    // then can a new press start; otherwise lifting one finger before the other could click.
    if (state.twoFingerActive) {
        if (contact.state == HXStylusUp) {
            state.twoFingerActive = false;
            state.modifierHeld = false;
            queueFlags(0);
        }
        return;
    }
    if (!state.singleDown) {
        state.singleDown = true;
        state.buttonDown = false;
        state.downTime = currentTimeMS();
        state.downPoint = point;
        return;
    }
    if (state.buttonDown) {
        if (contact.state == HXStylusUp) {
            queueMouse(Q::LeftMouseUp, state.lastPoint);
            state.buttonDown = state.singleDown = false;
        } else if (contact.state == HXStylusMoved) {
            queueMouse(Q::LeftMouseDragged, point);
            state.lastPoint = point;
        }
        return;
    }
    // No timer runs, so the delay is checked only when a report arrives. From a down point of
    // (100, 100), a quick move to (104, 103) is 5 away and waits, while (106, 100) is 6 away and
    // presses, at the current point rather than the down point.
    if (state.downPoint.distanceTo(point) >= kPressDistance || currentTimeMS() - state.downTime > kPressDelayMs) {
        state.buttonDown = true;
        queueMouse(Q::MouseMoved, point);
        queueMouse(Q::LeftMouseDown, point);
        state.lastPoint = point;
        // The report that passes the limit can also be the lift, so the release has to follow at
        // once.
        if (contact.state == HXStylusUp) {
            queueMouse(Q::LeftMouseUp, point);
            state.buttonDown = state.singleDown = false;
        }
    } else if (contact.state == HXStylusUp) {
        queueMouse(Q::MouseMoved, point);
        queueMouse(Q::LeftMouseDown, point);
        queueMouse(Q::LeftMouseDragged, point);
        queueMouse(Q::LeftMouseUp, point);
        state.buttonDown = state.singleDown = false;
        state.lastPoint = point;
    }
}

void twoFingers(Mode& state, const TouchMap& touches, HXGestureType type, HXGestureState gestureState)
{
    auto contact = touches.cbegin();
    const HXStylus first = *contact;
    const HXStylus second = *(++contact);
    const Vector2D f = first.screenPosition;
    const Vector2D g = second.screenPosition;
    if (state.buttonDown) {
        state.buttonDown = false;
        queueMouse(Q::LeftMouseUp, state.lastPoint);
    }
    const bool pinchOrRotate = type == HXGesturePinchAndSpread || type == HXGestureRotate;
    if (gestureState != HXGestureStateEnded && (pinchOrRotate || type == HXGestureTwoFingerDrag)) {
        state.twoFingerActive = true;
        if (gestureState == HXGestureStateBegan) {
            const QPoint at = f.toPoint();
            state.windowFound = iOSSimulatorContentFrame(at.x(), at.y(), state.windowOrigin, state.windowSize);
            if (state.windowFound) {
                const Vector2D centre = state.windowOrigin + state.windowSize * 0.5;
                const Vector2D d = g - f;
                // The pointer goes to half the finger vector before the window's centre, which
                // puts the mirrored touch at the fingers' spacing; moving with Shift held then
                // carries both onto the fingers. With centre (200, 400) and fingers at (100, 300)
                // and (160, 300), the pointer goes to (170, 400), its mirror is at (230, 400), and
                // both then move by (-70, -100).
                queueMouse(Q::MouseMoved, centre - d * 0.5);
                queueFlags(kOptionShiftFlags);
                queueMouse(Q::MouseMoved, f);
                state.pinchCentre = (f + g) * 0.5;
                state.startFirst = f;
                state.startSecond = g;
                // Without Shift the second touch mirrors the pointer around the point between the
                // fingers; a two-finger drag keeps Shift, so both touches move together.
                if (pinchOrRotate)
                    queueFlags(kOptionFlags);
                queueMouse(Q::LeftMouseDown, f);
                state.modifierHeld = true;
            }
        }
        if (state.windowFound) {
            if (pinchOrRotate) {
                const Vector2D s = state.startSecond - state.startFirst;
                const Vector2D c = g - f;
                // With x before y, start minus current equals the usual atan2(y, x) of current
                // minus start, up to a full turn: from (1, 0) to (0, 1) gives a quarter turn.
                const double angle = std::atan2(s.x, s.y) - std::atan2(c.x, c.y);
                const double scale = f.distanceTo(g) / state.startFirst.distanceTo(state.startSecond);
                // The centre stays where the gesture began. With centre (130, 300), the first
                // finger starting at (100, 300), no turn and a spacing grown from 60 to 90, the
                // scale is 1.5 and the pointer goes to (85, 300).
                const Vector2D point = state.pinchCentre + (state.startFirst - state.pinchCentre).rotated(angle) * scale;
                queueMouse(Q::LeftMouseDragged, point);
                state.lastPoint = point;
            } else {
                queueMouse(Q::LeftMouseDragged, f);
                state.lastPoint = f;
            }
        }
    }
    // Tested apart from the gesture state, so a lift releases the button and modifiers even when
    // the gesture has already ended. twoFingerActive stays set for oneFinger to deal with the
    // remaining finger.
    if (first.state == HXStylusUp || second.state == HXStylusUp) {
        if (state.modifierHeld) {
            queueFlags(0, false);
            queueMouse(Q::LeftMouseUp, state.lastPoint);
            state.buttonDown = state.singleDown = false;
        }
        state.modifierHeld = false;
    }
}
}

AccessibilityElement copyIOSSimulatorWindowAt(int x, int y)
{
    AccessibilityElement element;
    if (Accessibility::instance().elementAtPosition(QPointF(x, y), &element) != Accessibility::Success
        || element.isNull())
        return AccessibilityElement();
    if (!isSimulatorElement(element))
        return AccessibilityElement();
    return copyUIElementWindow(element);
}

bool isIOSSimulatorAt(int x, int y)
{
    if (!ShellDesktop::instance().isAccessibilityEnabled()) {
        if (!gAccessibilityErrorLogged.exchange(true))
            qDebug("Error: Cannot use iOS Simulator mode if Accessibility is disabled.");
        return false;
    }
    return !copyIOSSimulatorWindowAt(x, y).isNull();
}

// Returns true once the window is found, even if an attribute could not be read. A window at (50,
// 80) of 400 by 822 gives the origin (50, 102) and the size 400 by 800.
bool iOSSimulatorContentFrame(int x, int y, Vector2D& origin, Vector2D& size)
{
    const AccessibilityElement window = copyIOSSimulatorWindowAt(x, y);
    if (window.isNull()) {
        qDebug().nospace() << "Warning: Couldn't get iOS Simulator window at coordinates ( " << x << " , " << y << " )";
        return false;
    }
    Accessibility& accessibility = Accessibility::instance();
    QVariant value;
    if (accessibility.copyAttributeValue(window, QStringLiteral("AXPosition"), &value) == Accessibility::Success
        && value.canConvert<QPointF>()) {
        const QPointF position = value.toPointF();
        origin = {position.x(), position.y() + kTitleBarHeight};
    } else {
        qDebug("Warning: Couldn't get position attribute of iOS Simulator window");
    }
    if (accessibility.copyAttributeValue(window, QStringLiteral("AXSize"), &value) == Accessibility::Success
        && value.canConvert<QSizeF>()) {
        const QSizeF extent = value.toSizeF();
        size = {extent.width(), extent.height() - kTitleBarHeight};
    } else {
        qDebug("Warning: Couldn't get size attribute iOS Simulator window");
    }
    return true;
}

void simulateTouchesInIOSSimulator(const TouchMap& touches, HXGestureType type, HXGestureState gestureState)
{
    if (!ShellDesktop::instance().isAccessibilityEnabled())
        return;
    Mode& state = mode();
    // An empty map does nothing, and of three or more contacts the first two in map order are
    // used.
    if (touches.size() == 1)
        oneFinger(state, touches.first());
    else if (touches.size() >= 2)
        twoFingers(state, touches, type, gestureState);
}

void resetIOSSimulatorMode()
{
    mode() = Mode();
    gAccessibilityErrorLogged.store(false);
}
