/*
 * Turns a stream of contact reports into one current gesture and its state. addTouch updates the
 * finger's track under the platform lock, clears the recognition state when a finger goes down or
 * up, and runs step(), which snapshots the fingers, classifies their motion, fills the working
 * record and sets the reported type and state. currentGesture then copies that result out under
 * the same lock. Sequence state lasts from one first finger to the next, while start points and
 * recognition state begin again whenever the set of fingers changes. The steps build on one
 * another's results, so their order matters.
 */
#include "vorn-gestures/recognition/gestureanalyzer.h"

#include "vorn-gestures/recognition/geometry.h"
#include "vorn-gestures/shell/shellcontroller.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include "platform/displaylist.h"

#include <algorithm>

namespace {
const double kFingerWindowMs = 2000;
const double kSmoothingSpanMs = 25;
const double kVelocitySpanMs = 5;
const double kAverageVelocityStepMs = 5;
const double kAverageVelocityAgeMs = 100;
// In millimetres, so the same hand motion passes or fails on a small and on a large display alike.
const double kShortestMotionMm = 0.12;
const char kPressFeedbackPreference[] = "gesture press visual feedback";

// The display's millimetres as given, or where they are not positive (a display that tells no
// size) its pixels at 96 dots per inch: every motion in millimetres is a product with them, and
// with nothing the thresholds would never be met and every moving gesture would be a tap.
Vector2D usablePhysicalSize(double widthMm, double heightMm, const QRect& screen)
{
    // One missing side discards both, so that a real width is never paired with an estimated
    // height.
    if (widthMm > 0 && heightMm > 0)
        return {widthMm, heightMm};
    const QSizeF estimate = DisplayList::estimatedPhysicalSize(screen.size());
    qWarning("Warning: the display's physical size is unknown (%g x %g mm); using %g x %g mm", widthMm, heightMm,
             estimate.width(), estimate.height());
    return {estimate.width(), estimate.height()};
}

// The first, second and third finger of 1 to 3 points: the only one; the left and the right one;
// the leftmost, the rightmost and the middle one.
QVector<Vector2D> orderedFingers(const QVector<Vector2D>& points)
{
    if (points.size() == 2) {
        const auto [left, right] = sortTwoByX(points);
        return {left, right};
    }
    if (points.size() == 3) {
        const QVector<Vector2D> sorted = sortThreeByX(points);
        // The middle finger goes last: x values 0.5, 0.2 and 0.8 sort to 0.2, 0.5, 0.8 and come
        // out as 0.2, 0.8, 0.5.
        return {sorted[0], sorted[2], sorted[1]};
    }
    // No point, or four and more, gives an empty list, so callers that loop over the result leave
    // their three point slots untouched.
    return points.size() == 1 ? points : QVector<Vector2D>();
}
}

// Owns platform from here on through theThePlatform's unique_ptr, so the caller must not delete
// it. The two times have no default value in the class and are read from the platform's clock,
// which is why the pointer has to be in place first.
HXGestureAnalyzer::HXGestureAnalyzer(HXPlatformSpecific* platform, GestureCallback callback, qintptr userValue,
                                     const QRect& screen, double physicalWidthMm, double physicalHeightMm, int sourceIndex)
    : theOrigin{double(screen.left()), double(screen.top())}
    , theSize{double(screen.width()), double(screen.height())}
    , thePhysicalSize(usablePhysicalSize(physicalWidthMm, physicalHeightMm, screen))
    , thePlatform(platform)
    , theCallback(callback)
    , theUserValue(userValue)
    , theSourceIndex(sourceIndex)
{
    thePlatform->setAnalyzer(this);
    theTouchDownTime = theLastContactChange = thePlatform->currentTimeMS();
}

HXGestureAnalyzer::~HXGestureAnalyzer()
{
    // Done in the body, while all other members still exist; left to the implicit destruction,
    // theSettings, declared after the pointer, would be gone before the platform.
    thePlatform.reset();
}

QRect HXGestureAnalyzer::screenRect() const
{
    return QRect(int(theOrigin.x), int(theOrigin.y), int(theSize.x), int(theSize.y));
}

Vector2D HXGestureAnalyzer::toPixels(const Vector2D& point) const
{
    // The last pixel is size - 1 away from the first: with an origin of 0 and a width of 1920, x =
    // 1 gives 1919, not 1920.
    return {theOrigin.x + (theSize.x - 1) * point.x, theOrigin.y + (theSize.y - 1) * point.y};
}

Vector2D HXGestureAnalyzer::toMillimetres(const Vector2D& vector) const
{
    // Scales without adding the origin, so it suits motions and velocities, not screen positions.
    // The null mark is carried over, so a null vector stays null.
    return {vector.x * thePhysicalSize.x, vector.y * thePhysicalSize.y, vector.null};
}

// ---- settings ---------------------------------------------------------------------------------

void HXGestureAnalyzer::setPressTime(int ms)
{
    // The setters take the lock that addTouch holds for its whole run, so a setting cannot change
    // halfway through an update.
    PlatformLocker lock(*thePlatform);
    theSettings.pressTime = ms;
}

void HXGestureAnalyzer::setDoubleTapTime(int ms)
{
    PlatformLocker lock(*thePlatform);
    theSettings.doubleTapTime = ms;
}

void HXGestureAnalyzer::setTwoFingerDoubleTapTime(int ms)
{
    PlatformLocker lock(*thePlatform);
    theSettings.twoFingerDoubleTapTime = ms;
}

void HXGestureAnalyzer::setThreeFingerDoubleTapTime(int ms)
{
    PlatformLocker lock(*thePlatform);
    theSettings.threeFingerDoubleTapTime = ms;
}

void HXGestureAnalyzer::setDragPixelThreshold(int pixels)
{
    PlatformLocker lock(*thePlatform);
    theSettings.dragPixelThreshold = pixels;
}

void HXGestureAnalyzer::setSensitivity(int sensitivity)
{
    PlatformLocker lock(*thePlatform);
    // 0 and negative values count as 1, which keeps the result positive: 50 gives 2.0, and -3
    // gives 0.04.
    theSettings.sensitivity = (sensitivity <= 0 ? 1 : sensitivity) / 25.0;
}

void HXGestureAnalyzer::setForcePress(bool enabled, double activation, double deactivation)
{
    PlatformLocker lock(*thePlatform);
    theSettings.forcePressEnabled = enabled;
    theSettings.forcePressActivation = activation;
    // Keeps the release level at or below the trigger level: 0.6 and 0.8 are stored as 0.6 and
    // 0.6. Otherwise one pressure could satisfy both.
    theSettings.forcePressDeactivation = std::min(activation, deactivation);
}

void HXGestureAnalyzer::setForceDrag(bool enabled, double activation, double deactivation)
{
    PlatformLocker lock(*thePlatform);
    theSettings.forceDragEnabled = enabled;
    theSettings.forceDragActivation = activation;
    theSettings.forceDragDeactivation = std::min(activation, deactivation);
}

void HXGestureAnalyzer::setAllowSwitchingGestures(bool allow)
{
    PlatformLocker lock(*thePlatform);
    theSettings.allowSwitching = allow;
}

void HXGestureAnalyzer::setJitterSmoothing(double factor)
{
    PlatformLocker lock(*thePlatform);
    // The factor multiplies the spans used in updateTracking: 2 averages positions over 50 ms and
    // velocities over 200 ms, 0 shrinks both spans to nothing.
    theSettings.jitterFactor = factor < 0 ? 0 : factor;
}

void HXGestureAnalyzer::setDetectionDelay(int ms)
{
    PlatformLocker lock(*thePlatform);
    theSettings.detectionDelay = ms;
}

void HXGestureAnalyzer::setWebBrowserMode(bool on)
{
    PlatformLocker lock(*thePlatform);
    theSettings.webBrowserMode = on;
}

void HXGestureAnalyzer::setSwipeFactors(double swipeThresholdFactor, double threePlusFingerStrengthFactor)
{
    PlatformLocker lock(*thePlatform);
    theSettings.swipeThresholdFactor = swipeThresholdFactor;
    theSettings.threePlusFingerStrengthFactor = threePlusFingerStrengthFactor;
}

// ---- one update -------------------------------------------------------------------------------

void HXGestureAnalyzer::addTouch(int contactId, HXStylus report)
{
    PlatformLocker lock(*thePlatform);
    // Read once, so that the samples, times and durations of this update agree with one another.
    theNow = thePlatform->currentTimeMS();
    // Has to come before the finger count is tested, since it adds the new finger: a count of 1 on
    // a down report then means that the surface was empty.
    updateTracking(contactId, report);
    if (theFingers.size() == 1 && report.state == HXStylusDown)
        startSequence();
    if (report.state == HXStylusDown || report.state == HXStylusUp) {
        reset();
        if (report.state == HXStylusDown) {
            theAllStartPoints.clear();
            theAllStartPixels.clear();
            // Stops a waiting tap from being reported on its own while this finger may be making
            // it a double tap; startSequence has already kept the fact that it was pending.
            thePlatform->stopTapTimer();
        }
    }
    step();
}

bool HXGestureAnalyzer::currentGesture(HXGestureType& type, HXGestureState& state, HXGestureData& data)
{
    PlatformLocker lock(*thePlatform);
    type = theReportedType;
    state = theReportedState;
    data = theReported;
    return type != HXGestureNone;
}

void HXGestureAnalyzer::updateTracking(int contactId, const HXStylus& report)
{
    const auto tracked = theFingers.find(contactId);
    // A lift uses neither the position nor the pressure of its report, and removing an id that is
    // not tracked does nothing.
    if (report.state == HXStylusUp) {
        theFingers.remove(contactId);
    } else if (tracked != theFingers.end()) {
        TrackedFinger& finger = *tracked;
        // The old values move to the previous fields before they are overwritten; buildFingerList
        // takes its deltas from these pairs. The new sample enters the history before the averages
        // are read, so they include it.
        finger.previous = finger.current;
        finger.current = report.position;
        finger.previousSmoothed = finger.smoothed;
        finger.history.addSample(finger.current, theNow);
        finger.smoothed = finger.history.averageValue(theSettings.jitterFactor * kSmoothingSpanMs);
        finger.velocity = toMillimetres(finger.history.velocity(kVelocitySpanMs));
        finger.averageVelocity = toMillimetres(
            finger.history.averageVelocity(kAverageVelocityStepMs, theSettings.jitterFactor * kAverageVelocityAgeMs));
        finger.pressure = report.pressure;
    } else if (report.state == HXStylusDown || report.state == HXStylusMoved) {
        // A move from an unknown id is tracked like a landing. With all positions equal and both
        // velocities zero, the first deltas are zero rather than a jump from the corner.
        TrackedFinger finger;
        finger.start = finger.previous = finger.current = finger.previousSmoothed = finger.smoothed = report.position;
        finger.velocity = finger.averageVelocity = kZeroVector;
        finger.pressure = report.pressure;
        finger.history.setWindow(kFingerWindowMs);
        finger.history.addSample(report.position, theNow);
        theFingers.insert(contactId, finger);
    }
    // Set just when the count leaves zero, so a second finger landing later does not restart the
    // elapsed time.
    if (!theFingers.isEmpty() && thePreviousFingerCount == 0)
        theTouchDownTime = theNow;
    thePreviousFingerCount = theFingers.size();
}

void HXGestureAnalyzer::startSequence()
{
    theMaxFingerCount = 0;
    theFirstType = theLastType = HXGestureNone;
    thePressAndTapStage = 0;
    theTapStartFingers = 0;
    // The pending mark must be handed on before it is cleared. It survives for one sequence: if
    // this one leaves no tap pending, the next sees thePreviousTap as false.
    thePreviousTap = theTapPending;
    theTapPending = false;
}

void HXGestureAnalyzer::reset()
{
    for (TrackedFinger& finger : theFingers) {
        // Fingers still down begin again where they are, so motion made with the former set of
        // fingers does not count towards the next gesture.
        finger.start = finger.previous = finger.previousSmoothed = finger.smoothed = finger.current;
        finger.history.keepNewest();
    }
    // Logged before clearRecognitionState wipes theCurrentType.
    if (theCurrentType != HXGestureNone && !isTapLikeGesture(theCurrentType))
        log(QStringLiteral("(gesture ended)"));
    theLastContactChange = theNow;
    theStartPointsCaptured = false;
    clearRecognitionState();
}

// What a reset and a switch of gesture both clear.
void HXGestureAnalyzer::clearRecognitionState()
{
    // thePreviousType is left alone on purpose: report() needs it to see that a gesture was
    // running and to deliver its end after a finger change.
    theReportedType = theCurrentType = HXGestureNone;
    theReportedState = HXGestureStateNone;
    theWorking = theReported = HXGestureData();
    theForceHappened = theForceActive = false;
    theSwipeDirectionTime = -1;
    theLastRawDirection = 0;
    theFiring = false;
    std::fill(std::begin(theSqueezeSteps), std::end(theSqueezeSteps), 0.0);
    std::fill(std::begin(theScores), std::end(theScores), 0.0);
}

void HXGestureAnalyzer::step()
{
    // Start points come from the fresh finger list and have to exist before classify runs. They
    // are captured once and then kept until reset() drops the flag.
    buildFingerList();
    if (!theStartPointsCaptured)
        captureStartPoints();
    classify();
    logChanges();
    theWorking.elapsed = theNow - theTouchDownTime;
    fillGeometry();
    // Must run before theMaxFingerCount is raised below, because a maximum of 0 is how it
    // recognises the first update of a sequence.
    updatePressTimer();
    const int fingers = int(theFingerList.size());
    theMaxFingerCount = std::max(theMaxFingerCount, fingers);
    if (theCurrentType != HXGestureNone) {
        if (theFirstType == HXGestureNone)
            theFirstType = theCurrentType;
        theLastType = theCurrentType;
    }
    // The press feedback survives while one finger rests or presses; a second finger, a lift or
    // another gesture cancels it, and clearing the flag makes that happen once.
    if (theVisualisationShown
        && (fingers != 1 || (theCurrentType != HXGestureNone && theCurrentType != HXGesturePress))) {
        ShellController::instance().cancelPressVisualization();
        theVisualisationShown = false;
    }
    report();
}

void HXGestureAnalyzer::buildFingerList()
{
    const auto shortened = [this](const Vector2D& motion) {
        // The length is measured in millimetres but the motion is returned in normalised units. On
        // a 300 mm wide display a horizontal step of 0.0003 is 0.09 mm and becomes zero, while
        // 0.0005 is 0.15 mm and passes unchanged.
        return toMillimetres(motion).length() < kShortestMotionMm ? kZeroVector : motion;
    };
    theFingerList.clear();
    for (auto tracked = theFingers.cbegin(); tracked != theFingers.cend(); ++tracked) {
        const TrackedFinger& f = tracked.value();
        GestureFinger finger;
        finger.id = tracked.key();
        finger.current = f.current;
        finger.previous = f.previous;
        finger.start = f.start;
        finger.delta = shortened(f.current - f.previous);
        finger.smoothed = f.smoothed;
        finger.previousSmoothed = f.previousSmoothed;
        finger.smoothedDelta = shortened(f.smoothed - f.previousSmoothed);
        finger.velocity = f.velocity;
        finger.averageVelocity = f.averageVelocity;
        finger.pressure = f.pressure;
        theFingerList.push_back(finger);
    }
}

void HXGestureAnalyzer::captureStartPoints()
{
    theAllStartPoints.clear();
    theAllStartPixels.clear();
    QVector<Vector2D> positions;
    for (const GestureFinger& finger : theFingerList) {
        positions.append(finger.current);
        theAllStartPoints.append(finger.current);
        theAllStartPixels.append(toPixels(finger.current));
    }
    // With four or more fingers this is empty: the full lists above are filled, but the three
    // ordered start points keep their former values.
    const QVector<Vector2D> ordered = orderedFingers(positions);
    for (int i = 0; i < ordered.size(); ++i) {
        theStartPoint[i] = ordered[i];
        theStartPixel[i] = toPixels(ordered[i]);
    }
    if (!ordered.isEmpty())
        theTapEligible = true;
    // Fingers 1, 2, then 1 again: the counts 1 and 2 are stored, and the last 1 is below 2, so a
    // two-finger tap keeps both its points while the fingers lift. startSequence sets the count
    // back to 0.
    if (!ordered.isEmpty() && ordered.size() >= theTapStartFingers) {
        std::copy(std::begin(theStartPoint), std::end(theStartPoint), std::begin(theTapStartPoint));
        std::copy(std::begin(theStartPixel), std::end(theStartPixel), std::begin(theTapStartPixel));
        theTapStartFingers = ordered.size();
    }
    theStartPointsCaptured = true;
}

namespace {
void copyPoints(HXGestureData& record, int fingers, const Vector2D (&startPoints)[3], const Vector2D (&startPixels)[3])
{
    Vector2D* points[3] = {&record.startPoint1, &record.startPoint2, &record.startPoint3};
    Vector2D* pixels[3] = {&record.startPixel1, &record.startPixel2, &record.startPixel3};
    // Capped at the three slots a record has; slots beyond the finger count keep what they held.
    for (int i = 0; i < fingers && i < 3; ++i) {
        *points[i] = startPoints[i];
        *pixels[i] = startPixels[i];
    }
}
}

void HXGestureAnalyzer::copyStartData(HXGestureData& record, int fingers) const
{
    copyPoints(record, fingers, theStartPoint, theStartPixel);
}

void HXGestureAnalyzer::copyTapStartData(HXGestureData& record, int fingers) const
{
    copyPoints(record, fingers, theTapStartPoint, theTapStartPixel);
}

void HXGestureAnalyzer::fillGeometry()
{
    QVector<Vector2D> velocities, displacements, positions;
    for (const GestureFinger& finger : theFingerList) {
        velocities.append(finger.averageVelocity);
        displacements.append(toMillimetres(finger.current - finger.start));
        positions.append(finger.current);
    }
    // The means cover all fingers, also four and more, whereas the points below are filled for one
    // to three. With no finger left both means are the zero vector and the points stay as they
    // were.
    theWorking.velocity = meanVector(velocities);
    theWorking.displacement = meanVector(displacements);
    const QVector<Vector2D> ordered = orderedFingers(positions);
    Vector2D* points[3] = {&theWorking.point1, &theWorking.point2, &theWorking.point3};
    Vector2D* pixels[3] = {&theWorking.pixel1, &theWorking.pixel2, &theWorking.pixel3};
    for (int i = 0; i < ordered.size(); ++i) {
        *points[i] = ordered[i];
        *pixels[i] = toPixels(ordered[i]);
    }
}

void HXGestureAnalyzer::updatePressTimer()
{
    if (theFingerList.size() != 1) {
        thePlatform->stopPressTimer();
        return;
    }
    // True in the first update of a sequence alone, so going back from two fingers to one does not
    // start the press timer again.
    if (theMaxFingerCount == 0) {
        thePlatform->startPressTimer(theSettings.pressTime);
        if (ShellPreferences::instance().getGesturePreference(kPressFeedbackPreference, HXPrefTypeBool).toBool()
            && !ShellPreferences::instance().isAPIOnly()) {
            const Vector2D& position = theFingerList.front().current;
            const int x = int(theOrigin.x + position.x * (theSize.x - 1));
            const int y = int(theOrigin.y + position.y * (theSize.y - 1));
            ShellController::instance().startPressVisualization(x, y, int(theSettings.pressTime));
            theVisualisationShown = true;
        }
    }
    // Also undoes a start made just above, when this same update has already recognised a gesture.
    if (theCurrentType != HXGestureNone)
        thePlatform->stopPressTimer();
}

void HXGestureAnalyzer::report()
{
    theReported = theWorking;
    if (isTapLikeGesture(theCurrentType)) {
        // A tap-like gesture is reported once, as recognised; while it stays current, the
        // following updates report nothing.
        const bool again = theCurrentType == thePreviousType;
        theReportedType = again ? HXGestureNone : theCurrentType;
        theReportedState = again ? HXGestureStateNone : HXGestureStateRecognized;
    } else if (theCurrentType != HXGestureNone) {
        theReportedType = theCurrentType;
        // A direct switch from one gesture to another reports the new one as begun, with no end
        // for the old one.
        theReportedState = theCurrentType == thePreviousType ? HXGestureStateChanged : HXGestureStateBegan;
    } else if (thePreviousType == HXGestureNone || isTapLikeGesture(thePreviousType)) {
        theReportedType = HXGestureNone;
        theReportedState = HXGestureStateNone;
    } else {
        // The end carries the old type, since theCurrentType is already none, but the data of this
        // update. The next update finds thePreviousType at none, so the end is given once.
        theReportedType = thePreviousType;
        theReportedState = HXGestureStateEnded;
    }
    thePreviousType = theCurrentType;
}
