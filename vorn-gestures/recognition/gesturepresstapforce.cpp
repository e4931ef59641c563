// The gestures that depend on time or pressure: Press, the taps and double taps, Press and Tap,
// and Force Press and Force Drag.

#include "vorn-gestures/recognition/gestureanalyzer.h"

#include "vorn-gestures/recognition/geometry.h"

#include <cfloat>

namespace {
const double kImmediate = DBL_MAX;
const double kMultiFingerTapMs = 300;   // from touch-down to the last release
const double kPressAndTapSecondMs = 100; // the tapping finger must come at least this late
}

// ---- the timeouts -----------------------------------------------------------------------------

void HXGestureAnalyzer::pressTimeout()
{
    HXGestureType type;
    HXGestureState state;
    HXGestureData data;
    {
        PlatformLocker lock(*thePlatform);
        theNow = thePlatform->currentTimeMS();
        // A timeout queued before its timer was cancelled arrives all the same: only the state
        // of this moment decides.
        if (theFingers.size() != 1 || theCurrentType != HXGestureNone || theMaxFingerCount > 1)
            return;
        theCurrentType = HXGesturePress;
        log(QStringLiteral("Current gesture is: Press"));
        theTapEligible = false;
        step();
        type = theReportedType;
        state = theReportedState;
        data = theReported;
    }
    if (theCallback)
        theCallback(type, state, theUserValue, data);
}

void HXGestureAnalyzer::delayedGestureTimeout()
{
    HXGestureType type;
    HXGestureState state;
    HXGestureData data;
    {
        PlatformLocker lock(*thePlatform);
        theNow = thePlatform->currentTimeMS();
        // The tap was dropped by a touch-down or taken into a double tap after this timeout had
        // been queued: nothing is reported for it.
        if (!theTapPending)
            return;
        theCurrentType = thePendingType;
        theFiring = true;
        theTapPending = thePreviousTap = false;
        log(QStringLiteral("Detected gesture: ") + gestureTypeName(theCurrentType));
        step();
        theFiring = false;
        type = theReportedType;
        state = theReportedState;
        data = theReported;
    }
    if (theCallback)
        theCallback(type, state, theUserValue, data);
}

// ---- the rules --------------------------------------------------------------------------------

double HXGestureAnalyzer::scorePress(HXGestureData& record) const
{
    if (theFingerList.size() == 1)
        copyStartData(record, 1);
    return 0;
}

// Taps are decided once every finger has been lifted.
double HXGestureAnalyzer::scoreTap(int fingers, HXGestureType type, double doubleTapTime, HXGestureData& record)
{
    if (!theFingerList.empty())
        return 0;
    if (!theFiring) {
        bool eligible = theTapEligible && theMaxFingerCount == fingers;
        if (fingers > 1)
            eligible = eligible && theFirstType == HXGestureNone && theNow - theTouchDownTime < kMultiFingerTapMs;
        if (!eligible)
            return 0;
        if (doubleTapTime > 0) {
            // Held back: a second tap within the time turns it into a double tap.
            thePlatform->startTapTimer(int(doubleTapTime));
            thePendingType = type;
            theTapPending = true;
            return 0;
        }
    }
    copyTapStartData(record, fingers);
    theTapEligible = false;
    return kImmediate;
}

double HXGestureAnalyzer::scoreDoubleTap(int fingers, double doubleTapTime, HXGestureData& record)
{
    if (!theFingerList.empty())
        return 0;
    bool eligible = doubleTapTime > 0 && theTapEligible && theMaxFingerCount == fingers && thePreviousTap;
    if (fingers > 1)
        eligible = eligible && theFirstType == HXGestureNone && theNow - theTouchDownTime < kMultiFingerTapMs;
    if (!eligible)
        return 0;
    thePlatform->stopTapTimer();
    copyTapStartData(record, fingers);
    theTapEligible = false;
    return kImmediate;
}

double HXGestureAnalyzer::scorePressAndTap(HXGestureData& record)
{
    const size_t n = theFingerList.size();
    if (n == 2 && thePressAndTapStage == 0) {
        if (theNow - theTouchDownTime < kPressAndTapSecondMs) {
            thePressAndTapStage = 1; // too soon: not in this sequence
        } else {
            thePressAndTapSecond = theFingerList[1].current;
            thePressAndTapStage = 2;
        }
        return 0;
    }
    const bool firstAllows = theFirstType == HXGestureNone || theFirstType == HXGesturePressAndTap;
    if (n == 1 && theMaxFingerCount == 2 && thePressAndTapStage == 2 && firstAllows) {
        thePressAndTapStage = 0;
        record.startPoint1 = theFingerList[0].current;
        record.startPixel1 = toPixels(record.startPoint1);
        record.startPoint2 = thePressAndTapSecond;
        record.startPixel2 = toPixels(thePressAndTapSecond);
        return kImmediate;
    }
    return 0;
}

// ---- force ------------------------------------------------------------------------------------

HXGestureType HXGestureAnalyzer::forceType() const
{
    if (theFirstType == HXGestureDrag)
        return theSettings.forceDragEnabled ? HXGestureForceDrag : HXGestureNone;
    return theSettings.forcePressEnabled ? HXGestureForcePress : HXGestureNone;
}

bool HXGestureAnalyzer::forceRuleHolds() const
{
    if (theFingerList.size() != 1 || theMaxFingerCount > 1)
        return false;
    const double pressure = theFingerList.front().pressure;
    const HXGestureType type = forceType();
    if (pressure == -1 || type == HXGestureNone)
        return false;
    const bool drag = type == HXGestureForceDrag;
    const double activation = drag ? theSettings.forceDragActivation : theSettings.forcePressActivation;
    const double deactivation = drag ? theSettings.forceDragDeactivation : theSettings.forcePressDeactivation;
    return pressure >= activation || (theForceActive && pressure >= deactivation);
}

void HXGestureAnalyzer::forceStep()
{
    theCurrentType = forceType();
    if (!theForceActive) {
        log(QStringLiteral("Detected gesture: ") + gestureTypeName(theCurrentType));
        captureStartPoints();
    }
    const GestureFinger& finger = theFingerList.front();
    theWorking = HXGestureData();
    theWorking.startPoint1 = theStartPoint[0];
    theWorking.startPixel1 = theStartPixel[0];
    theWorking.point1 = finger.current;
    theWorking.pixel1 = toPixels(finger.current);
    theWorking.velocity = finger.averageVelocity;
    theForceActive = theForceHappened = true;
}

// The pressure fell below the force thresholds: the rest of the contact is a Press or a Drag.
void HXGestureAnalyzer::forceRelease()
{
    theCurrentType = theFirstType == HXGestureDrag ? HXGestureDrag : HXGesturePress;
    if (theForceActive) {
        log(QStringLiteral("Detected gesture: ") + gestureTypeName(theCurrentType));
        captureStartPoints();
        theForceActive = false;
    }
    theWorking = HXGestureData();
    scoreGesture(theCurrentType, theWorking);
}
