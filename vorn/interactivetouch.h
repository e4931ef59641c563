#pragma once

// Press and hold for a right click: a finger held still on a device for the hold time
// (interactive_touch.time_ms, 500 ms) makes API clients receive a right click as three
// digitiser records (tip released, right button pressed, right button released); while the
// hold runs, progress records (_EventTypeInteractiveTouch) let clients draw a filling ring.
// Moving more than 1000 units (of 65536 per primary-monitor width or height) from the touch-down,
// another contact or the lift cancels the hold. Within that, the hold's time counts only while
// the finger is held still, judged in screen pixels on mean positions over kStillWindowMs, so
// that a controller's noise of a couple of pixels on every sample is not movement: the mean of
// the first kStillWindowMs of the count is where the finger rests; when the mean of the latest
// kStillWindowMs drifts more than kDriftPixels from it (a slow drag or circle), or the samples of
// that time span more than kSpreadPixels (a finger rubbed to and fro), the count begins again.
// Nothing is posted to the system for the right click. One per device connection; primary
// thread only.

#include "api/include/vornpointerevent.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QVector>

class InteractiveTouch : public QObject
{
    Q_OBJECT
public:
    // number: the decimal text whose value goes into the progress records' hDevice.
    explicit InteractiveTouch(const QString& number);

    // True: pass the digitiser record on; false: the hold consumed it.
    bool ProcessDigitiserEvent(const _PointerEvent& record);
    // Posts the right click made of heldRecord, then last with its bytes 88 to 95 cleared (none
    // when last is null). Nothing when the device is gone.
    void DoRightClick(const _PointerEvent* last);

    // The timer's tick; the hold time counts in ticks of 25 ms whatever the interval.
    static constexpr int kTickMs = 25;
    static constexpr int kMoveLimit = 1000;
    static constexpr int kStillWindowMs = 100;
    static constexpr double kDriftPixels = 2.5;
    static constexpr double kSpreadPixels = 7;

    QTimer timer;
    bool active = false;
    qint32 startX = 0;
    qint32 startY = 0;
    bool fired = false;
    qint32 holdContact = -1;
    qint32 ticks = 0;
    _PointerEvent heldRecord;
    qint32 deviceNumber = 0;
    QString deviceHandle;
    bool latchedPending = false;

private slots:
    void OnTimer();

private:
    // Takes the held finger's screen position; false when it moved since the count began, which
    // then begins again here.
    bool HeldStill(const QPointF& at);
    void RestartStillCount(const QPointF& at, qint64 now);
    _PointerEvent ProgressRecord(qint32 elapsed, qint32 needed) const;

    // The held finger's screen positions of the last kStillWindowMs with their times; those of the
    // first kStillWindowMs since the count began, and their mean once that time has passed.
    struct Sample
    {
        QPointF at;
        qint64 ms = 0;
    };
    QVector<Sample> theRecent;
    qint64 theCountStartMs = 0;
    QPointF theRestSum;
    int theRestCount = 0;
    QPointF theRest;
    bool theRestKnown = false;
    QElapsedTimer theClock;

};
