#pragma once

// The gesture recogniser of one touch source. The source feeds it every contact report and
// reads the current gesture back right after; Press and the delayed taps are reported from the
// platform's timers through the gesture callback instead. All times are the platform clock's
// milliseconds; positions are normalised to the source's screen unless named pixels.

#include "vorn-gestures/recognition/gesturefinger.h"
#include "vorn-gestures/recognition/gesturerecords.h"
#include "vorn-gestures/recognition/hxplatformspecific.h"
#include "vorn-gestures/recognition/motionhistory.h"

#include <QMap>
#include <QRect>
#include <QVector>

#include <memory>
#include <vector>

class HXGestureAnalyzer
{
public:
    // Called by the press timeout and the delayed-gesture timeout, without the platform lock
    // held, on the thread the platform runs its timers on.
    using GestureCallback = void (*)(HXGestureType type, HXGestureState state, qintptr userValue, HXGestureData data);

    // Takes platform over. screen is the source's rectangle in desktop pixels (its corners are
    // the first and last pixels); the physical size is the display's, in millimetres.
    HXGestureAnalyzer(HXPlatformSpecific* platform, GestureCallback callback, qintptr userValue, const QRect& screen,
                      double physicalWidthMm, double physicalHeightMm, int sourceIndex);
    // Destroys the platform first, which stops its timers.
    ~HXGestureAnalyzer();
    HXGestureAnalyzer(const HXGestureAnalyzer&) = delete;
    HXGestureAnalyzer& operator=(const HXGestureAnalyzer&) = delete;

    QRect screenRect() const;
    // A normalised point in desktop pixels: origin + (size - 1) * point.
    Vector2D toPixels(const Vector2D& point) const;

    void setPressTime(int ms);
    void setDoubleTapTime(int ms); // 0: one-finger double tap off
    void setTwoFingerDoubleTapTime(int ms);
    void setThreeFingerDoubleTapTime(int ms);
    void setDragPixelThreshold(int pixels);
    void setSensitivity(int sensitivity); // stored as sensitivity / 25, at least 1 / 25
    // Pressures 0..1; the deactivation pressure is never above the activation pressure.
    void setForcePress(bool enabled, double activation, double deactivation);
    void setForceDrag(bool enabled, double activation, double deactivation);
    void setAllowSwitchingGestures(bool allow);
    void setJitterSmoothing(double factor); // scales the smoothing spans; negative is 0
    void setDetectionDelay(int ms);
    void setWebBrowserMode(bool on);
    void setSwipeFactors(double swipeThresholdFactor, double threePlusFingerStrengthFactor);

    // One contact report: tracks the finger and runs one update.
    void addTouch(int contactId, HXStylus report);
    // The gesture of the latest update (or timeout); true when its type is not 0.
    bool currentGesture(HXGestureType& type, HXGestureState& state, HXGestureData& data);

    // Called by the platform when its press timer or its tap timer expires.
    void pressTimeout();
    void delayedGestureTimeout();

private:
    struct TrackedFinger
    {
        Vector2D start, previous, current, previousSmoothed, smoothed, velocity, averageVelocity;
        MotionHistory history;
        double pressure = -1;
    };

    struct Settings
    {
        double pressTime = 0;
        double doubleTapTime = 0;
        double twoFingerDoubleTapTime = 0;
        double threeFingerDoubleTapTime = 0;
        double dragPixelThreshold = 0;
        double sensitivity = 0.5;
        bool forcePressEnabled = false;
        double forcePressActivation = 0, forcePressDeactivation = 0;
        bool forceDragEnabled = false;
        double forceDragActivation = 0, forceDragDeactivation = 0;
        bool allowSwitching = false;
        double jitterFactor = 1.0;
        int detectionDelay = 0;
        bool webBrowserMode = false;
        double swipeThresholdFactor = 1.0;
        double threePlusFingerStrengthFactor = 1.0;
    };

    // Flow (gestureanalyzer.cpp)
    void updateTracking(int contactId, const HXStylus& report);
    void startSequence();
    void reset();
    void step();
    void buildFingerList();
    void captureStartPoints();
    void fillGeometry();
    void updatePressTimer();
    void report();
    Vector2D toMillimetres(const Vector2D& vector) const;
    void copyStartData(HXGestureData& record, int fingers) const;
    void copyTapStartData(HXGestureData& record, int fingers) const;

    // Motion classification (gestureclassification.cpp)
    void classify();
    bool selectGesture(HXGestureType current);
    double scoreGesture(HXGestureType type, HXGestureData& record);
    double scorePinchAndSpread(HXGestureData& record) const;
    double scoreRotate(HXGestureData& record) const;
    double scoreMultiFingerDrag(int fingers, HXGestureData& record);
    double scoreDrag(HXGestureData& record);
    double scoreSqueezeAndSplay(HXGestureData& record);
    void updateSwipeDirection(const Vector2D& motion, HXGestureData& record);
    void clearRecognitionState();

    // Press, taps and force (gesturepresstapforce.cpp)
    double scoreTap(int fingers, HXGestureType type, double doubleTapTime, HXGestureData& record);
    double scoreDoubleTap(int fingers, double doubleTapTime, HXGestureData& record);
    double scorePress(HXGestureData& record) const;
    double scorePressAndTap(HXGestureData& record);
    HXGestureType forceType() const;
    bool forceRuleHolds() const;
    void forceStep();
    void forceRelease();

    // Change log (gesturechangelog.cpp)
    void logChanges();
    void log(const QString& message) const;

    // Gesture output
    HXGestureType theCurrentType = HXGestureNone;
    HXGestureData theWorking;
    HXGestureType theReportedType = HXGestureNone;
    HXGestureData theReported;
    HXGestureState theReportedState = HXGestureStateNone;
    HXGestureType thePreviousType = HXGestureNone;
    HXGestureData theLogged;
    int theLoggedSwipe = 0, theLoggedZoom = 0, theLoggedRotation = 0;

    // Finger tracking
    QMap<int, TrackedFinger> theFingers;
    int thePreviousFingerCount = 0;
    double theTouchDownTime;
    double theLastContactChange;
    double theNow = 0; // the clock at the start of the update or timeout being run
    std::vector<GestureFinger> theFingerList; // this update's snapshot, in contact-id order

    // Per sequence: from a touch-down on an empty surface to the next one
    int theMaxFingerCount = 0;
    HXGestureType theFirstType = HXGestureNone;
    HXGestureType theLastType = HXGestureNone;
    int thePressAndTapStage = 0; // 1: the second finger came too soon; 2: its position is kept
    Vector2D thePressAndTapSecond;
    bool theTapPending = false;  // a tap waits out its double-tap time
    bool thePreviousTap = false; // the previous sequence ended with a tap pending
    bool theFiring = false;      // the delayed tap is being reported
    HXGestureType thePendingType = HXGestureNone;
    bool theForceHappened = false;
    bool theForceActive = false;
    bool theVisualisationShown = false;
    // The start points of the sequence's largest finger set, which a tap acts at: the fingers
    // lift one by one, and each lift captures the start points of the fewer fingers left.
    Vector2D theTapStartPoint[3];
    Vector2D theTapStartPixel[3];
    int theTapStartFingers = 0;

    // Per gesture: captured again after every finger going down or up
    bool theStartPointsCaptured = false;
    bool theTapEligible = false;
    Vector2D theStartPoint[3];
    Vector2D theStartPixel[3];
    QVector<Vector2D> theAllStartPoints; // every finger's, for edge swipes
    QVector<Vector2D> theAllStartPixels;
    double theScores[kGestureTypeCount + 1] = {};
    int theLastRawDirection = 0;
    qint64 theSwipeDirectionTime = -1;
    double theSqueezeSteps[10] = {}; // newest first

    // Geometry and links
    const Vector2D theOrigin;
    const Vector2D theSize;
    const Vector2D thePhysicalSize;
    std::unique_ptr<HXPlatformSpecific> thePlatform;
    const GestureCallback theCallback;
    const qintptr theUserValue;
    const int theSourceIndex;

    Settings theSettings;
};
