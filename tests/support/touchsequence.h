#pragma once

// Recorded touch sequences and a recogniser to play them through. Each report is a contact id,
// a state, a normalised position, a pressure and a time; the recogniser runs on a manual
// platform, so a sequence plays the same way every time and no test waits for a clock.

#include "manualplatform.h"

#include "vorn-gestures/recognition/gestureanalyzer.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <QVector>

struct TouchReport
{
    int id;
    qint32 state; // HXStylusDown, HXStylusMoved, HXStylusUp
    double x, y;
    double pressure;
    double time;
};

// One report of the recogniser, through the update after a touch or through its callback.
struct ReportedGesture
{
    HXGestureType type;
    HXGestureState state;
    bool fromTimer;
    double time;
    HXGestureData data;
};

namespace touches {
// A contact going down at from, moving in `moves` equal steps to `to` between start and end, and
// lifted at end (unless lift is false).
QVector<TouchReport> stroke(int id, QPointF from, QPointF to, double start, double end, int moves, bool lift = true,
                            double pressure = -1);
// A contact held still from start to end, with a report every `every` ms.
QVector<TouchReport> hold(int id, QPointF at, double start, double end, double every, bool lift = true);
// The reports of several contacts in time order (equal times keep the order given).
QVector<TouchReport> merged(const QVector<QVector<TouchReport>>& contacts);
}

// The recogniser's settings as the app gives them by default, for a test to change.
struct RecogniserSettings
{
    int pressTime = 1000;
    int doubleTapTime = 0;
    int twoFingerDoubleTapTime = 0;
    int threeFingerDoubleTapTime = 0;
    int dragPixelThreshold = 10;
    int sensitivity = 8;
    bool forcePress = false;
    double forcePressActivation = 0.85;
    double forcePressDeactivation = 0.72;
    bool allowSwitching = false;
    int detectionDelay = 0;
    double swipeThresholdFactor = 1.0;

    void applyTo(HXGestureAnalyzer& analyzer) const;
};

class GestureRecorder
{
public:
    // A 1920 x 1080 screen of 400 x 225 mm unless given.
    explicit GestureRecorder(const RecogniserSettings& settings = RecogniserSettings(),
                             const QRect& screen = QRect(0, 0, 1920, 1080), double widthMm = 400, double heightMm = 225,
                             int sourceIndex = 1);

    HXGestureAnalyzer& analyzer() { return theAnalyzer; }
    ManualPlatform& platform() { return *thePlatform; }

    // Each report at its time: the clock moves there (running the timeouts due on the way), the
    // report goes in and the gesture is read back.
    void play(const QVector<TouchReport>& reports);
    void advanceTo(double time) { thePlatform->advanceTo(time); }

    // Every report with a gesture, in order.
    const QVector<ReportedGesture>& reports() const { return theReports; }
    // The gesture of every update, nothing included, as play() read them (one per report).
    const QVector<ReportedGesture>& updates() const { return theUpdates; }
    // "Tap 4, Press 1 timer, Press 2": the type's log name, the state, and "timer" for a report
    // made by a timeout; the changed reports of one gesture are named once.
    QString summary() const;

private:
    static void callback(HXGestureType type, HXGestureState state, qintptr self, HXGestureData data);

    ManualPlatform* thePlatform; // owned by the analyzer
    HXGestureAnalyzer theAnalyzer;
    QVector<ReportedGesture> theReports;
    QVector<ReportedGesture> theUpdates;
};
