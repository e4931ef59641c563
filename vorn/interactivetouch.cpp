/*
 * Turns a still, held finger into a right click by combining two inputs: digitiser records, which
 * start, restart or cancel the hold, and a 25 ms timer, which counts it. Both work on the same
 * tick count and fired flag: a record that shows movement sets the count back, and the timer fires
 * once the count passes the hold time. The click is built from the latest record of the held
 * finger, so a record must have been stored before the timer can fire. In latched mode the timer
 * only marks the click, and the lift posts it.
 */
#include "vorn/interactivetouch.h"

#include "vorn/connection.h"
#include "vorn/globalsettings.h"
#include "vorn/pipeline/pipelineoutput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// A global setting; empty takes the default.
int Global(const char* name, int defaultValue)
{
    // Read anew on each call, so a changed setting applies from the next record or tick. Text that
    // is not a number gives 0, not the default.
    const QString value = Globals::Instance()->GetSetting(QLatin1String(name));
    return value.isEmpty() ? defaultValue : value.toInt();
}
}

InteractiveTouch::InteractiveTouch(const QString& number)
    : deviceNumber(number.toInt())
{
    std::memset(&heldRecord, 0, sizeof heldRecord);
    timer.setInterval(kTickMs);
    // The clock is never restarted; only differences between its readings are used.
    theClock.start();
    connect(&timer, &QTimer::timeout, this, &InteractiveTouch::OnTimer);
}

bool InteractiveTouch::ProcessDigitiserEvent(const _PointerEvent& record)
{
    PipelineOutput& output = PipelineOutput::Instance();
    const auto& digitiser = record._pe._digitiserEvent;
    if (output.IsCalibrateRunning() || record.mousePortOff != 0 || digitiser.digitiserType == _DigitiserTypePen
        || Global("interactive_touch", 1) == 0)
        return true;

    if (digitiser.statusChanged & _DigitiserTip) {
        if (digitiser.contactStatus & _DigitiserTip) {
            // A second finger does not take over the hold. Its record fails the contact test below
            // and cancels it.
            if (holdContact == -1) {
                holdContact = record.stylus;
                if (!active) {
                    startX = digitiser.ix;
                    startY = digitiser.iy;
                    theRecent.clear();
                    RestartStillCount(QPointF(digitiser.sx, digitiser.sy), theClock.elapsed());
                    active = true;
                    timer.start();
                    ticks = 0;
                    fired = false;
                }
            }
        } else {
            holdContact = -1;
            active = false;
            if (latchedPending) {
                DoRightClick(&record);
                latchedPending = false;
            }
        }
    }

    // Widened to 64 bits so that the subtraction cannot overflow. From a start of 20000, 21000
    // still holds and 21001 cancels. The timer starts only at a touch-down, so moving back within
    // the limit does not resume the hold.
    if (holdContact != qint32(record.stylus) || std::abs(qint64(digitiser.ix) - startX) > kMoveLimit
        || std::abs(qint64(digitiser.iy) - startY) > kMoveLimit) {
        timer.stop();
        fired = false;
        latchedPending = false;
        output.PostEvent(ProgressRecord(0, 0));
    } else {
        heldRecord = record;
        // Stillness no longer matters once the hold has fired; only the wider move limit does.
        if (!fired && !HeldStill(QPointF(digitiser.sx, digitiser.sy))) {
            if (ticks > 0)
                output.PostEvent(ProgressRecord(0, 0));
            ticks = 0;
        }
    }
    // After firing, the held finger's records are consumed. The lift clears the flag above, so it
    // is passed on.
    return !fired;
}

bool InteractiveTouch::HeldStill(const QPointF& at)
{
    const qint64 now = theClock.elapsed();
    theRecent.append({at, now});
    // The sample just added has age 0, so the loop stops before the list is empty.
    while (now - theRecent.first().ms > kStillWindowMs)
        theRecent.removeFirst();
    // While the resting place is being learned, every sample counts as still; drift and spread are
    // judged only afterwards.
    if (!theRestKnown) {
        theRestSum += at;
        ++theRestCount;
        if (now - theCountStartMs >= kStillWindowMs) {
            theRest = theRestSum / theRestCount;
            theRestKnown = true;
        }
        return true;
    }
    QPointF sum;
    QPointF low = at;
    QPointF high = at;
    for (const Sample& sample : theRecent) {
        sum += sample.at;
        low = QPointF(std::min(low.x(), sample.at.x()), std::min(low.y(), sample.at.y()));
        high = QPointF(std::max(high.x(), sample.at.x()), std::max(high.y(), sample.at.y()));
    }
    // With a rest at (400, 300), a recent mean of (402, 301) is still, while (403, 300) drifts 3
    // pixels and restarts the count.
    const QPointF drift = sum / theRecent.size() - theRest;
    const QPointF spread = high - low;
    if (std::abs(drift.x()) <= kDriftPixels && std::abs(drift.y()) <= kDriftPixels && spread.x() <= kSpreadPixels
        && spread.y() <= kSpreadPixels)
        return true;
    RestartStillCount(at, now);
    return false;
}

void InteractiveTouch::RestartStillCount(const QPointF& at, qint64 now)
{
    theCountStartMs = now;
    theRestSum = at;
    theRestCount = 1;
    theRestKnown = false;
}

void InteractiveTouch::OnTimer()
{
    ++ticks;
    const int timeMs = Global("interactive_touch.time_ms", 500);
    const bool latched = Global("interactive_touch.latched", 0) != 0;
    if (fired)
        return;
    // Whole ticks only: 500 ms gives 20, and so does 510 ms.
    const qint32 needed = timeMs / kTickMs;
    _PointerEvent progress;
    const bool visual = Global("interactive_touch.visual", 0) != 0;
    if (visual) {
        progress = ProgressRecord(ticks, needed);
        PipelineOutput::Instance().PostEvent(progress);
    }
    // The tick equal to the needed count does not fire yet: with 20 needed, the click comes on
    // tick 21, about 525 ms into an undisturbed count.
    if (ticks <= needed)
        return;
    fired = true;
    if (latched)
        latchedPending = true;
    else
        DoRightClick(visual ? &progress : nullptr);
}

void InteractiveTouch::DoRightClick(const _PointerEvent* last)
{
    if (!Connection::GetConnection(deviceHandle))
        return;
    PipelineOutput& output = PipelineOutput::Instance();
    // A reference, so each change carries over into the next post. The tip is released first, so
    // the right button goes down with no tip contact, and statusChanged names just the bit that
    // changed.
    auto& digitiser = heldRecord._pe._digitiserEvent;
    digitiser.contactStatus &= ~_DigitiserTip;
    digitiser.statusChanged = _DigitiserTip;
    output.PostEvent(heldRecord);
    digitiser.contactStatus |= _DigitiserBarrel;
    digitiser.statusChanged = _DigitiserBarrel;
    output.PostEvent(heldRecord);
    digitiser.contactStatus &= ~_DigitiserBarrel;
    digitiser.statusChanged = _DigitiserBarrel;
    output.PostEvent(heldRecord);
    if (last) {
        // Works on a copy, because last belongs to the caller.
        _PointerEvent end = *last;
        std::memset(reinterpret_cast<char*>(&end) + kPointerEventHeaderSize, 0, 8);
        output.PostEvent(end);
    }
}

_PointerEvent InteractiveTouch::ProgressRecord(qint32 elapsed, qint32 needed) const
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    // Keeps the low 8 bits only: 257 becomes 1.
    record.hDevice = quint8(deviceNumber);
    record.type = _EventTypeInteractiveTouch;
    record._pe._interactiveTouchEvent.elapsedTicks = elapsed;
    record._pe._interactiveTouchEvent.neededTicks = needed;
    return record;
}
