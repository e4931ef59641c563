#pragma once

// Press and hold for a right click: a finger held still on a device for the hold time
// (interactive_touch.time_ms, 500 ms) makes API clients receive a right click as three
// digitiser records (tip released, right button pressed, right button released); while the
// hold runs, progress records (_EventTypeInteractiveTouch) let clients draw a filling ring.
// Moving more than 1000 units (of 65536 per primary-monitor width or height) from the touch-down,
// another contact or the lift cancels the hold. A finger that moves more than kStillLimit from
// where its hold began is not held still: the hold begins again there, so a slow drag or circle
// never becomes a right click. Nothing is posted to the system for the right click. One per
// device connection; primary thread only.

#include "api/include/vornpointerevent.h"

#include <QObject>
#include <QString>
#include <QTimer>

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
    // About 3 pixels of a 1920-pixel screen: the jitter of a finger held still.
    static constexpr int kStillLimit = kMoveLimit / 8;

    QTimer timer;
    bool active = false;
    qint32 startX = 0;
    qint32 startY = 0;
    // Where the hold's time began counting: the touch-down, or where the finger moved last.
    qint32 stillX = 0;
    qint32 stillY = 0;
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
    _PointerEvent ProgressRecord(qint32 elapsed, qint32 needed) const;
};
