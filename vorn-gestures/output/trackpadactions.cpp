// The trackpad actions: scroll, rotate, zoom, the swipes and the desktop-launchpad pinch. They
// post nothing themselves: the step's HID gesture type and event data go to the generator.

#include "vorn-gestures/output/actionperformers.h"

#include "platform/quartzevent.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/output/savedcursor.h"
#include "vorn-gestures/output/scrollmomentum.h"
#include "vorn-gestures/recognition/geometry.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr double kScrollScale = 12;
constexpr double kScrollMinimum = 0.02;
constexpr double kRotationScale = 0.42;
constexpr double kRotationThreshold = 0.05;
constexpr double kZoomThreshold = 0.003;
constexpr double kSwipeScale = 0.044;
constexpr int kDefaultSpeed = 50; // the gesture data's

// The performers' accumulators, the event-posting thread's.
Vector2D gScrollSum = kZeroVector;
double gRotationSum = 0;
double gZoomSum = 0;

bool naturalDirection(const ActionOptions& options)
{
    return options(QStringLiteral("scroll direction natural"), HXPrefTypeBool).toBool();
}

// Rotation and zoom: the amount accumulates; a began or ended step, or one that brings it to the
// threshold, emits the sum.
bool accumulate(double& sum, double amount, double threshold, OSX_GestureState state)
{
    if (state != OSX_GestureStateChanged)
        sum = 0;
    sum += amount;
    return state != OSX_GestureStateChanged || std::fabs(sum) >= threshold;
}

// A navigation swipe carries its direction as one of the system's direction bits.
qint32 navigationSwipeBit(int direction)
{
    switch (direction) {
    case _SwipeDirectionLeft:
        return QuartzEvent::SwipeLeft;
    case _SwipeDirectionRight:
        return QuartzEvent::SwipeRight;
    case _SwipeDirectionUp:
        return QuartzEvent::SwipeUp;
    case _SwipeDirectionDown:
        return QuartzEvent::SwipeDown;
    default:
        return 0;
    }
}
}

double speedFactor(const QString& gesture, const ActionOptions& options, double minFactor, double maxFactor)
{
    const int speed = options(QStringLiteral("speed"), HXPrefTypeInt).toInt();
    // The gesture's default speed may be a range's end: an empty range gives the factor 1, not a
    // division by zero.
    const QVariant configured = ShellPreferences::instance().defaultActionOptionValue(gesture, QStringLiteral("speed"));
    const int standard = configured.isValid() ? configured.toInt() : kDefaultSpeed;
    if (speed < standard)
        return standard == 1 ? 1.0 : mapToRange(speed, 1, standard, minFactor, 1);
    return standard == 100 ? 1.0 : mapToRange(speed, standard, 100, 1, maxFactor);
}

void performScroll(quint32& type, OSX_GestureData& eventData, const Vector2D& position, const QString& gesture,
                   OSX_GestureState state, const ActionOptions& options, const HXGestureData& data)
{
    if (state != OSX_GestureStateChanged)
        gScrollSum = kZeroVector;
    if (state == OSX_GestureStateBegan) {
        const bool none = position.x == DBL_MAX && position.y == DBL_MAX;
        probeScrollArea(none ? currentMousePosition() : position);
    }
    const double factor = speedFactor(gesture, options, 0.2, 5);
    const double signedFactor = naturalDirection(options) ? factor : -factor;
    trackScrollGesture(state, signedFactor, data);
    // A merged record scrolls as far as the updates it stands for.
    gScrollSum += data.velocity * (kScrollScale * signedFactor * std::max(1, data.steps));
    if (state == OSX_GestureStateChanged && gScrollSum.length() < kScrollMinimum)
        return;
    type = 6;
    eventData.deltaX = float(gScrollSum.x);
    eventData.deltaY = float(gScrollSum.y);
    gScrollSum = kZeroVector;
}

void performRotate(quint32& type, OSX_GestureData& eventData, const QString& gesture, OSX_GestureState state,
                   int tabletMode, const ActionOptions& options, const HXGestureData& data)
{
    if (accumulate(gRotationSum, data.rotationDelta * kRotationScale * speedFactor(gesture, options, 0.2, 5),
                   kRotationThreshold, state)) {
        type = 5;
        eventData.rotation = float(gRotationSum);
        gRotationSum = 0;
    }
    if (state == OSX_GestureStateEnded)
        restoreSavedMousePosition(tabletMode != 0, false);
}

void performZoom(quint32& type, OSX_GestureData& eventData, const QString& gesture, OSX_GestureState state,
                 int tabletMode, const ActionOptions& options, const HXGestureData& data)
{
    if (accumulate(gZoomSum, data.scaleDelta * speedFactor(gesture, options, 0.15, 6), kZoomThreshold, state)) {
        type = 8;
        eventData.magnification = float(gZoomSum);
        gZoomSum = 0;
    }
    if (state == OSX_GestureStateEnded)
        restoreSavedMousePosition(tabletMode != 0, false);
}

void performSwipeBetweenSpaces(quint32& type, OSX_GestureData& eventData, int& motion, const QString& gesture,
                               OSX_GestureState state, OSX_GestureState previousState, const HXGestureData& data,
                               int lastSwipeDirection, const ActionOptions& options, int gestureType)
{
    const int d = data.swipeDirection;
    if (d != 0) {
        type = quint32(gestureType);
        if (motion == OSX_GestureMotionNone)
            motion = d == _SwipeDirectionUp || d == _SwipeDirectionDown ? OSX_GestureMotionVertical
                                                                        : OSX_GestureMotionHorizontal;
        const double factor = speedFactor(gesture, options, 0.2, 5);
        const Vector2D& step = data.velocity;
        eventData.motion = motion;
        eventData.naturalDirection = naturalDirection(options);
        eventData.deltaX = float(step.x * kSwipeScale * factor);
        eventData.deltaY = float(step.y * kSwipeScale * factor);
        if (state == OSX_GestureStateBegan || (previousState != OSX_GestureStateBegan && d == lastSwipeDirection))
            eventData.swipeDirection = 0;
        else
            eventData.swipeDirection = navigationSwipeBit(d);
    } else if (motion != OSX_GestureMotionNone) {
        type = quint32(gestureType);
        eventData.motion = motion;
        // A swipe that ends right after its began step (its changed steps merged into one on a
        // busy event-posting thread, or a short quick swipe) has named no direction yet: the end
        // names the one it began with, so the swipe is not lost.
        const bool unnamed = state == OSX_GestureStateEnded && previousState == OSX_GestureStateBegan
                          && lastSwipeDirection != _SwipeDirectionNone;
        eventData.swipeDirection = unnamed ? navigationSwipeBit(lastSwipeDirection) : 0;
    }
    if (state == OSX_GestureStateEnded)
        finishOneShotAction();
}

void performDesktopLaunchpad(quint32& type, OSX_GestureData& eventData, OSX_GestureState state,
                             const HXGestureData& data)
{
    type = 23;
    eventData.motion = OSX_GestureMotionScale;
    eventData.dockProgress = float(data.scaleDelta);
    if (state == OSX_GestureStateEnded)
        finishOneShotAction();
}
