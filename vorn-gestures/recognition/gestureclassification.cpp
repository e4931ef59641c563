// Which gesture the fingers make: the scored selection among the types, the motion rules and
// swipe directions and edges.

#include "vorn-gestures/recognition/gestureanalyzer.h"

#include "vorn-gestures/recognition/geometry.h"
#include "vorn-gestures/recognition/motionscores.h"

#include <cfloat>
#include <cmath>

namespace {
// A rule returns exactly this value when it is certain, and selectGesture compares with ==. Such a
// type passes at once, without motion and without going through the accumulated scores.
const double kImmediate = DBL_MAX;
const double kSwitchSettleMs = 80;   // a finger change must be this old before switching
const double kSwipeHoldMs = 20;      // a swipe direction must hold longer than this
const double kSwipeEdgeMm = 15;      // a swipe starting this close to an edge comes from it
const double kSplayMotionMm = 0.05;  // the least motion of a finger that counts for squeeze
const double kMotionPerFingerMm = 0.25;

// What selectGesture may choose from in one update: every type but the current one, just Press and
// Tap, nothing, or a Drag taken without scoring.
enum class Candidates { All, PressAndTapOnly, None, DragAtOnce };
}

// Fills theWorking for this update. Force is decided first: while its rule holds nothing else is
// scored, and while theForceHappened is set forceRelease handles the updates below the threshold,
// so a released force press does not enter the scored selection.
void HXGestureAnalyzer::classify()
{
    if (forceRuleHolds()) {
        forceStep();
        return;
    }
    if (theForceHappened) {
        forceRelease();
        return;
    }
    theWorking = HXGestureData();
    HXGestureType current = theCurrentType;
    if (current == HXGestureNone || theSettings.allowSwitching || theSettings.webBrowserMode) {
        // A successful selection has already put its record into theWorking. Clearing current
        // keeps the rule of the replaced gesture from writing over it.
        if (selectGesture(current))
            current = HXGestureNone;
    }
    // A gesture in progress keeps being measured by its own rule.
    if (current != HXGestureNone)
        scoreGesture(current, theWorking);
}

// Returns true only when a new type was chosen and its record stored. A false return leaves
// theCurrentType alone, but the accumulated scores and whatever the rules changed stay in place
// for the next update.
bool HXGestureAnalyzer::selectGesture(HXGestureType current)
{
    const int n = int(theFingerList.size());
    double motion = 0;
    for (const GestureFinger& finger : theFingerList)
        motion += toMillimetres(finger.smoothedDelta).length();
    // The sum becomes the average per finger in units of 0.25 mm: two fingers moving 0.5 mm each
    // give 1.0 / 0.5 = 2. Without fingers it stays 0, so only immediate rules such as the taps can
    // add anything.
    if (n > 0)
        motion /= n * kMotionPerFingerMm;
    const double weight = std::min(motion, 2.0);
    // A sensitivity of 0.1 gives 0.1 * 40 + 1.5 = 5.5. At the full weight of 2 a score of 1 adds
    // 4, so a type starting from 0 passes in its second update, with 8.
    double threshold = theSettings.sensitivity * 40 + 1.5;
    if (n > 2)
        threshold *= theSettings.threePlusFingerStrengthFactor;
    const double sinceChange = theNow - theLastContactChange;
    const bool switching = theSettings.allowSwitching && n > 1 && current != HXGestureNone && sinceChange > kSwitchSettleMs;

    const auto pressAndTapRule = [&] {
        // After a first Press and Tap, with no gesture in progress, the same gesture can be
        // repeated within the touch while the other types stay shut out.
        return theFirstType == HXGesturePressAndTap && current == HXGestureNone ? Candidates::PressAndTapOnly : Candidates::None;
    };
    Candidates candidates;
    if (!theSettings.webBrowserMode) {
        candidates = switching || theFirstType == HXGestureNone ? Candidates::All : pressAndTapRule();
    } else {
        // These changes of finger count may lead to a new gesture even when allowSwitching is off.
        // The range test covers Pinch and Spread, Rotate and Two Finger Drag, and depends on the
        // order of the type codes.
        const bool a = (n == 2 && theLastType == HXGestureDrag)
                       || (n == 1 && theLastType >= HXGesturePinchAndSpread && theLastType <= HXGestureTwoFingerDrag);
        const bool b = sinceChange >= kSwitchSettleMs || theLastType == HXGestureTwoFingerDrag;
        // The finger left over from a Two Finger Drag goes on as a Drag at once: neither the 80 ms
        // wait nor the pixel threshold of scoreDrag applies.
        if (a && b && n == 1 && current != HXGestureDrag && theLastType == HXGestureTwoFingerDrag)
            candidates = Candidates::DragAtOnce;
        else if (theFirstType == HXGestureNone || switching || (a && b))
            candidates = Candidates::All;
        else
            candidates = pressAndTapRule();
    }

    HXGestureType result = HXGestureNone;
    HXGestureData chosen;
    if (candidates == Candidates::DragAtOnce) {
        result = HXGestureDrag;
    } else if (candidates != Candidates::None) {
        const int first = candidates == Candidates::All ? 1 : HXGesturePressAndTap;
        const int last = candidates == Candidates::All ? kGestureTypeCount : HXGesturePressAndTap;
        for (int type = first; type <= last; ++type) {
            if (type == current)
                continue;
            HXGestureData candidate;
            const double score = scoreGesture(HXGestureType(type), candidate);
            bool passes = score == kImmediate;
            if (!passes) {
                // Squaring the weight favours clear motion: weight 0.5 counts a quarter, weight 2
                // four times. The floor of 0 means that earlier contrary motion leaves no debt to
                // make up.
                theScores[type] = std::max(0.0, theScores[type] + score * weight * weight);
                passes = theScores[type] >= threshold;
            }
            if (!passes)
                continue;
            // Leaving here also skips the higher type codes for this update. The sums reached so
            // far are kept, so a later update can still decide.
            if (result != HXGestureNone)
                return false; // two types at once: undecided
            result = HXGestureType(type);
            chosen = candidate;
        }
    }
    if (result == HXGestureNone)
        return false;
    // Early in a touch the choice is put off while the finger count is at its maximum. Once a
    // finger has been lifted the delay no longer applies, so a tap shorter than the delay still
    // gets through.
    if (theNow - theTouchDownTime < theSettings.detectionDelay && n == theMaxFingerCount)
        return false;

    log(QStringLiteral("Detected gesture: ") + gestureTypeName(result));
    if (theSettings.allowSwitching)
        clearRecognitionState();
    // On a second tap scoreTap may just have marked a tap as pending before scoreDoubleTap won.
    // Clearing the flag makes delayedGestureTimeout return without a report even if its timeout is
    // already queued.
    theTapPending = thePreviousTap = false;
    thePlatform->stopTapTimer();
    theCurrentType = result;
    theWorking = chosen;
    return true;
}

// Runs one type's rule, which fills the record and returns the score. Some rules also change the
// squeeze history, the swipe timing or the tap timer, so a type must not be scored twice in one
// update.
double HXGestureAnalyzer::scoreGesture(HXGestureType type, HXGestureData& record)
{
    switch (type) {
    case HXGesturePinchAndSpread:
        return scorePinchAndSpread(record);
    case HXGestureRotate:
        return scoreRotate(record);
    case HXGestureTwoFingerDrag:
        return scoreMultiFingerDrag(2, record);
    case HXGestureThreeFingerDrag:
        return scoreMultiFingerDrag(3, record);
    case HXGestureFourFingerDrag:
        return scoreMultiFingerDrag(4, record);
    case HXGestureDrag:
        return scoreDrag(record);
    case HXGestureTap:
        return scoreTap(1, HXGestureTap, theSettings.doubleTapTime, record);
    case HXGestureTwoFingerTap:
        return scoreTap(2, HXGestureTwoFingerTap, theSettings.twoFingerDoubleTapTime, record);
    case HXGesturePress:
        return scorePress(record);
    case HXGesturePressAndTap:
        return scorePressAndTap(record);
    case HXGestureSqueezeAndSplay:
        return scoreSqueezeAndSplay(record);
    case HXGestureDoubleTap:
        return scoreDoubleTap(1, theSettings.doubleTapTime, record);
    case HXGestureTwoFingerDoubleTap:
        return scoreDoubleTap(2, theSettings.twoFingerDoubleTapTime, record);
    case HXGestureThreeFingerTap:
        return scoreTap(3, HXGestureThreeFingerTap, theSettings.threeFingerDoubleTapTime, record);
    case HXGestureThreeFingerDoubleTap:
        return scoreDoubleTap(3, theSettings.threeFingerDoubleTapTime, record);
    default:
        return 0; // the force gestures are decided before the selection
    }
}

double HXGestureAnalyzer::scorePinchAndSpread(HXGestureData& record) const
{
    if (theFingerList.size() != 2)
        return 0;
    const GestureFinger& a = theFingerList[0];
    const GestureFinger& b = theFingerList[1];
    // Taken from the positions because smoothedDelta is zero below 0.12 mm; slow pinches still
    // change the scale this way.
    const double moved = (a.smoothed - a.previousSmoothed).length() + (b.smoothed - b.previousSmoothed).length();
    const bool together = a.smoothed.distanceTo(b.smoothed) < a.previousSmoothed.distanceTo(b.previousSmoothed);
    // Two fingers moving 0.01 each towards one another give 3 * 0.02 * -1 = -0.06. An unchanged
    // distance counts as apart.
    record.scaleDelta = 3 * moved * (together ? -1 : 1);
    const Vector2D axis = (a.smoothed - b.smoothed).normalized();
    return pinchAndSpreadScore(axis, a.smoothedDelta, b.smoothedDelta);
}

double HXGestureAnalyzer::scoreRotate(HXGestureData& record) const
{
    if (theFingerList.size() != 2)
        return 0;
    const GestureFinger& a = theFingerList[0];
    const GestureFinger& b = theFingerList[1];
    const double angle = (a.smoothed - b.smoothed).angleDegrees();
    // The minus gives the record's sense, anti-clockwise positive. The total below is measured
    // from the start points, not summed from the steps, so merging or skipping updates cannot
    // distort it.
    record.rotationDelta = -angleDifference(angle, (a.previousSmoothed - b.previousSmoothed).angleDegrees());
    record.rotationTotal = -angleDifference(angle, (a.start - b.start).angleDegrees());
    const Vector2D axis = (a.smoothed - b.smoothed).normalized();
    return rotateScore(axis, a.smoothedDelta, b.smoothedDelta);
}

double HXGestureAnalyzer::scoreMultiFingerDrag(int fingers, HXGestureData& record)
{
    // The exact count lets at most one drag rule per update reach the swipe timing, which they all
    // share.
    if (int(theFingerList.size()) != fingers)
        return 0;
    QVector<Vector2D> deltas;
    for (const GestureFinger& finger : theFingerList)
        deltas.append(finger.delta);
    if (fingers < 4)
        copyStartData(record, fingers);
    updateSwipeDirection(meanVector(deltas), record);
    if (fingers == 2)
        return twoFingerDragScore(theFingerList[0].smoothedDelta, theFingerList[1].smoothedDelta);
    return multiFingerDragScore(deltas);
}

double HXGestureAnalyzer::scoreDrag(HXGestureData& record)
{
    if (theFingerList.size() != 1)
        return 0;
    const GestureFinger& finger = theFingerList.front();
    // Filled before the threshold test because classify uses the record of a Drag in progress and
    // ignores the score.
    copyStartData(record, 1);
    updateSwipeDirection(finger.delta, record);
    const bool afterTwoFingerGesture = theLastType == HXGesturePinchAndSpread || theLastType == HXGestureRotate;
    // After a pinch or rotation the remaining finger must travel three times as far: a setting of
    // 5 pixels becomes 15.
    const double threshold = theSettings.dragPixelThreshold * (afterTwoFingerGesture ? 3 : 1);
    if (toPixels(finger.current).distanceTo(theStartPixel[0]) <= threshold)
        return 0;
    // Cleared even if the detection delay then holds the Drag back, so this contact cannot end as
    // a tap.
    theTapEligible = false;
    return kImmediate;
}

double HXGestureAnalyzer::scoreSqueezeAndSplay(HXGestureData& record)
{
    const int n = int(theFingerList.size());
    if (n < 3 || n > 5)
        return 0;
    QVector<Vector2D> deltas;
    for (const GestureFinger& finger : theFingerList)
        deltas.append(finger.smoothedDelta);
    const auto area = [this, n](Vector2D GestureFinger::*position) {
        const auto p = [&](int i) { return theFingerList[size_t(i)].*position; };
        // With five fingers the area is that of the first four, while the score uses all five.
        return n == 3 ? triangleArea(p(0), p(1), p(2)) : quadrilateralArea(p(0), p(1), p(2), p(3));
    };
    const double change = area(&GestureFinger::current) - area(&GestureFinger::previous);
    // The root turns an area into a length and the sign is put back: a change of -0.0004 gives
    // -0.02.
    const double stepSize = sign(change) * std::sqrt(std::fabs(change));
    double sum = stepSize;
    for (double earlier : theSqueezeSteps)
        sum += earlier;
    const double factor = n == 3 ? 2.2 : n == 4 ? 1.6 : 1.0;
    record.scaleDelta = sum / 11 * factor;
    // Copying from the back keeps the overlapping ranges intact. The oldest step drops out, and
    // the new one is stored only after the sum has used it, so it is not counted twice.
    std::copy_backward(std::begin(theSqueezeSteps), std::end(theSqueezeSteps) - 1, std::end(theSqueezeSteps));
    theSqueezeSteps[0] = stepSize;
    return squeezeAndSplayScore(deltas, thePhysicalSize);
}

// Reports a direction only after it has held for a while; any change of the raw direction restarts
// the time. With a factor of 1, 20 ms still gives none and 21 ms gives the direction.
void HXGestureAnalyzer::updateSwipeDirection(const Vector2D& motion, HXGestureData& record)
{
    int raw = _SwipeDirectionNone;
    if (motion.angleTo({-1, 0}) < 45)
        raw = _SwipeDirectionLeft;
    else if (motion.angleTo({1, 0}) < 45)
        raw = _SwipeDirectionRight;
    else if (motion.angleTo({0, 1}) < 45)
        raw = _SwipeDirectionDown;
    else if (motion.angleTo({0, -1}) < 45)
        raw = _SwipeDirectionUp;
    const qint64 now = qint64(theNow);
    if (theSwipeDirectionTime == -1 || raw != theLastRawDirection)
        theSwipeDirectionTime = now;
    theLastRawDirection = raw;
    record.swipeDirection =
        now - theSwipeDirectionTime > theSettings.swipeThresholdFactor * kSwipeHoldMs ? raw : _SwipeDirectionNone;

    // The edge the motion leaves from, when some finger started within reach of it.
    record.swipeEdge = 0;
    const auto nearEdge = [this](auto distanceMm) {
        for (const Vector2D& start : theAllStartPoints) {
            if (distanceMm(start) <= kSwipeEdgeMm)
                return true;
        }
        return false;
    };
    const double w = thePhysicalSize.x, h = thePhysicalSize.y;
    // Uses the raw direction, so the edge can be set before the direction has held long enough. On
    // a monitor 500 mm wide a start at x = 0.98 is 10 mm from the right edge and gives 2; 0.96 is
    // 20 mm away and gives 0.
    switch (raw) {
    case 1:
        record.swipeEdge = nearEdge([w](const Vector2D& p) { return (1 - p.x) * w; }) ? 2 : 0;
        break;
    case 2:
        record.swipeEdge = nearEdge([w](const Vector2D& p) { return p.x * w; }) ? 1 : 0;
        break;
    case 3:
        record.swipeEdge = nearEdge([h](const Vector2D& p) { return (1 - p.y) * h; }) ? 4 : 0;
        break;
    case 4:
        record.swipeEdge = nearEdge([h](const Vector2D& p) { return p.y * h; }) ? 3 : 0;
        break;
    default:
        break;
    }
}
