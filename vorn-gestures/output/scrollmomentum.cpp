/*
 * Turns the velocity of a finger scroll into whole-number scroll records and lets it run on and
 * decay after the lift. trackScrollGesture only sets the velocity and the activity flags;
 * stepScrollMomentum adds the velocity to a running position, compares the flags with those of the
 * step before and queues the begin, change and end records. A stop or reset likewise queues no
 * scroll record, so the ending waits for the next step. All of it shares one unlocked state, which
 * belongs to the event-posting thread.
 */
#include "vorn-gestures/output/scrollmomentum.h"

#include "platform/accessibility.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/output/savedcursor.h"
#include "vorn-gestures/recognition/geometry.h"
#include "vorn-gestures/recognition/monotonicclock.h"
#include "vorn-gestures/recognition/motionhistory.h"
#include "vorn-gestures/shell/shelldesktop.h"
#include "vorn-gestures/shell/shellpreferences.h"
#include "vorn-gestures/shell/uielementhelpers.h"

#include <QtDebug>

#include <cmath>

namespace {
constexpr double kVelocityScale = 38;
// Serves twice: a lift must leave a velocity longer than this for momentum to start, and the decay
// drops to zero once the scaled velocity falls below it.
constexpr double kMomentumStart = 0.9;
constexpr double kDecay = 0.972;
constexpr double kStopLength = 0.0001;
constexpr int kStallChecks = 5;

struct Momentum
{
    Vector2D velocity = kZeroVector;
    Vector2D position = kZeroVector;
    int postedX = 0;
    int postedY = 0;
    bool fingerScrolling = false;
    bool momentum = false;
    // Open from the queued begin record to the queued end record, which keeps isMomentumPending
    // true for the step that still has to close the sequence.
    bool fingerSequenceOpen = false;
    bool momentumSequenceOpen = false;
    bool previousFingerScrolling = false;
    bool previousMomentum = false;
    AccessibilityElement horizontalBar;
    AccessibilityElement verticalBar;
    double lastHorizontal = -1.0;
    double lastVertical = -1.0;
    int stallCount = 0;
    MotionHistory history{200};
    Vector2D lastDisplacement = kZeroVector;
    bool accessibilityWarningShown = false;
};

Momentum& momentum()
{
    static Momentum state;
    return state;
}

void queueScroll(int dx, int dy, int phase, bool isMomentum, bool follows, const Vector2D& velocity)
{
    enqueueMouseEvent(false, QueuedMouseEvent::scroll(dx, dy, phase, isMomentum, follows, velocity.x, velocity.y));
}

void releaseScrollBars(Momentum& state)
{
    state.horizontalBar = AccessibilityElement();
    state.verticalBar = AccessibilityElement();
    state.stallCount = 0;
    // A value of -1 marks no reading yet, so the first read of a bar at 0 or above counts as a
    // movement.
    state.lastHorizontal = -1.0;
    state.lastVertical = -1.0;
}

// A known bar whose value is unchanged; false for a failed read.
bool barUnchanged(const AccessibilityElement& bar, double& last)
{
    QVariant value;
    if (Accessibility::instance().copyAttributeValue(bar, QStringLiteral("AXValue"), &value) != Accessibility::Success
        || !value.isValid()) {
        return false;
    }
    const double current = double(value.toFloat());
    const bool unchanged = current == last;
    last = current;
    return unchanged;
}

bool scrollBarsStalled(Momentum& state)
{
    if (!ShellDesktop::instance().isAccessibilityEnabled()
        || (state.horizontalBar.isNull() && state.verticalBar.isNull()))
        return false;
    bool unchanged = true;
    // The read stands before the && so that both bars store their latest value even when the first
    // has moved; one moving bar is enough to clear the count.
    if (!state.verticalBar.isNull())
        unchanged = barUnchanged(state.verticalBar, state.lastVertical) && unchanged;
    if (!state.horizontalBar.isNull())
        unchanged = barUnchanged(state.horizontalBar, state.lastHorizontal) && unchanged;
    state.stallCount = unchanged ? state.stallCount + 1 : 0;
    return state.stallCount > kStallChecks;
}

// Leaves the previous and open flags as they are: the next step needs them to see that a sequence
// ended and to queue its end record.
void resetMomentumHere()
{
    Momentum& state = momentum();
    state.velocity = kZeroVector;
    state.fingerScrolling = false;
    state.momentum = false;
    releaseScrollBars(state);
}

void stopMomentumHere()
{
    resetMomentumHere();
    restoreSavedMousePosition(false, false);
}
}

void trackScrollGesture(int gestureState, double factor, const HXGestureData& data)
{
    Momentum& state = momentum();
    switch (gestureState) {
    case 1:
        state.velocity = data.velocity * (kVelocityScale * factor);
        state.position = kZeroVector;
        state.postedX = 0;
        state.postedY = 0;
        state.fingerScrolling = true;
        state.momentum = false;
        state.history.clear();
        state.history.addSample(state.velocity, currentTimeMS());
        state.lastDisplacement = data.displacement;
        return;
    case 2:
        state.velocity = data.velocity * (kVelocityScale * factor);
        state.history.addSample(state.velocity, currentTimeMS());
        state.lastDisplacement = data.displacement;
        return;
    case 4: {
        const bool boost = ShellPreferences::instance().getBooleanPreference(
            QStringLiteral("gesture enable scroll momentum boost"), false);
        state.fingerScrolling = false;
        if (!boost) {
            state.velocity = state.history.averageValue(30);
        } else {
            state.velocity = state.history.largestValue(50);
            const double span = state.history.timeSpan();
            if (state.velocity.x == 0 && state.velocity.y == 0 && data.elapsed > 0) {
                qDebug("Note: using total life of gesture to calculate scrolling momentum");
                state.velocity = state.lastDisplacement * (1.0 / data.elapsed) * kVelocityScale * factor;
            }
            if (span < 70) {
                // A shorter history gets a larger gain: a span of 0 gives 3.5, 35 gives 2.25, and
                // from 70 on the velocity stays as it is.
                const double gain = mapToRange(span, 0, 70, 3.5, 1);
                qDebug() << "Applying scrolling momentum boost factor of" << gain;
                state.velocity = state.velocity * gain;
            }
        }
        state.velocity.null = false;
        if (state.velocity.length() > kMomentumStart) {
            state.momentum = true;
        } else {
            state.velocity = kZeroVector;
            // Without momentum the cursor goes back now; otherwise the step that ends the momentum
            // restores it.
            restoreSavedMousePosition(false, false);
        }
        return;
    }
    default:
        return;
    }
}

void probeScrollArea(const Vector2D& point)
{
    Momentum& state = momentum();
    // Dropped before any early return, so a failed probe cannot leave the bars of an earlier
    // scroll area to the stall check.
    releaseScrollBars(state);
    if (!ShellDesktop::instance().isAccessibilityEnabled()) {
        if (!state.accessibilityWarningShown) {
            state.accessibilityWarningShown = true;
            qDebug("Warning: detection of when momentum scrolling stops works better when Accessibility is enabled");
        }
        return;
    }
    Accessibility& accessibility = Accessibility::instance();
    AccessibilityElement element;
    if (accessibility.elementAtPosition(QPointF(int(point.x), int(point.y)), &element) != Accessibility::Success)
        return;
    // Climbs from the element under the point to the nearest enclosing scroll area; running out of
    // parents leaves no bars, and the stall check then stays false.
    while (!element.isNull() && textAttribute(element, QStringLiteral("AXRole")) != QLatin1String("AXScrollArea"))
        element = elementAttribute(element, QStringLiteral("AXParent"));
    if (element.isNull())
        return;
    state.horizontalBar = elementAttribute(element, QStringLiteral("AXHorizontalScrollBar"));
    state.verticalBar = elementAttribute(element, QStringLiteral("AXVerticalScrollBar"));
}

void stepScrollMomentum()
{
    Momentum& state = momentum();
    state.position += state.velocity;
    // Truncation holds back the fraction for later steps: from a fresh start, a velocity of 0.5
    // gives 0, 1, 0, 1, so slow scrolling still advances.
    const int dx = int(state.position.x - state.postedX);
    const int dy = int(state.position.y - state.postedY);
    state.postedX += dx;
    state.postedY += dy;
    bool fingerEnded = false;
    // The ends come before the begins below, so that a finger scroll that interrupts momentum
    // closes the old sequence first. The end of the finger scroll also tells whether momentum
    // follows.
    if (!state.fingerScrolling && state.previousFingerScrolling) {
        queueScroll(dx, dy, 4, false, state.momentum, state.velocity);
        state.fingerSequenceOpen = false;
        fingerEnded = true;
    } else if (!state.momentum && state.previousMomentum) {
        queueScroll(0, 0, 4, true, false, kZeroVector);
        state.momentumSequenceOpen = false;
        restoreSavedMousePosition(false, false);
    }
    if (state.fingerScrolling) {
        if (!state.previousFingerScrolling) {
            queueScroll(dx, dy, 1, false, false, state.velocity);
            state.fingerSequenceOpen = true;
        } else if (dx != 0 || dy != 0) {
            queueScroll(dx, dy, 2, false, false, state.velocity);
        }
    } else if (state.momentum) {
        if (!state.previousMomentum) {
            queueScroll(dx, dy, 1, true, false, state.velocity);
            state.momentumSequenceOpen = true;
        } else if (dx != 0 || dy != 0) {
            queueScroll(dx, dy, 2, true, false, state.velocity);
        }
    } else {
        state.previousFingerScrolling = false;
        state.previousMomentum = false;
        return;
    }
    Q_UNUSED(fingerEnded)
    state.previousFingerScrolling = state.fingerScrolling;
    state.previousMomentum = state.momentum;
    if (state.momentum) {
        // A velocity of length 10 becomes zero at the 85th decay, and one of 0.92 at the first,
        // since 0.92 * 0.972 is about 0.894. Clearing the flag below queues nothing; the next step
        // sends the momentum end record.
        state.velocity = scaledVectorAboveThreshold(kDecay, kMomentumStart, state.velocity);
        if (state.velocity.length() < kStopLength || scrollBarsStalled(state)) {
            state.momentum = false;
            state.velocity = kZeroVector;
        }
    }
}

bool isMomentumPending()
{
    const Momentum& state = momentum();
    return state.velocity.x != 0 || state.velocity.y != 0 || state.fingerScrolling || state.momentum
        || state.fingerSequenceOpen || state.momentumSequenceOpen;
}

bool isScrolling()
{
    bool scrolling = false;
    // The result is a local captured by reference, so this depends on the call returning only
    // after the lambda has run.
    runOnEventPostingThread([&scrolling] {
        const Momentum& state = momentum();
        scrolling = state.velocity.x != 0 || state.velocity.y != 0;
    });
    return scrolling;
}

void resetScrollMomentum()
{
    runOnEventPostingThread(&resetMomentumHere);
}

void stopScrollMomentum()
{
    runOnEventPostingThread(&stopMomentumHere);
}

void stopScrollingImmediately()
{
    qDebug("Stopping scrolling immediately!");
    stopScrollMomentum();
    // With the flags just cleared, this step sees that a running sequence has ended and queues its
    // end record now instead of on the next tick.
    stepScrollMomentum();
}
