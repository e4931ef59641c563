#include "vorn/interactivetouch.h"

#include "vorn/connection.h"
#include "vorn/globalsettings.h"
#include "vorn/pipeline/pipelineoutput.h"

#include <cstdlib>
#include <cstring>

namespace {
// A global setting; empty takes the default.
int Global(const char* name, int defaultValue)
{
    const QString value = Globals::Instance()->GetSetting(QLatin1String(name));
    return value.isEmpty() ? defaultValue : value.toInt();
}
}

InteractiveTouch::InteractiveTouch(const QString& number)
    : deviceNumber(number.toInt())
{
    std::memset(&heldRecord, 0, sizeof heldRecord);
    timer.setInterval(kTickMs);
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
            if (holdContact == -1) {
                holdContact = record.stylus;
                if (!active) {
                    startX = stillX = digitiser.ix;
                    startY = stillY = digitiser.iy;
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

    if (holdContact != qint32(record.stylus) || std::abs(qint64(digitiser.ix) - startX) > kMoveLimit
        || std::abs(qint64(digitiser.iy) - startY) > kMoveLimit) {
        timer.stop();
        fired = false;
        latchedPending = false;
        output.PostEvent(ProgressRecord(0, 0));
    } else {
        heldRecord = record;
        if (!fired && (std::abs(qint64(digitiser.ix) - stillX) > kStillLimit
                       || std::abs(qint64(digitiser.iy) - stillY) > kStillLimit)) {
            stillX = digitiser.ix;
            stillY = digitiser.iy;
            if (ticks > 0)
                output.PostEvent(ProgressRecord(0, 0));
            ticks = 0;
        }
    }
    return !fired;
}

void InteractiveTouch::OnTimer()
{
    ++ticks;
    const int timeMs = Global("interactive_touch.time_ms", 500);
    const bool latched = Global("interactive_touch.latched", 0) != 0;
    if (fired)
        return;
    const qint32 needed = timeMs / kTickMs;
    _PointerEvent progress;
    const bool visual = Global("interactive_touch.visual", 0) != 0;
    if (visual) {
        progress = ProgressRecord(ticks, needed);
        PipelineOutput::Instance().PostEvent(progress);
    }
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
        _PointerEvent end = *last;
        std::memset(reinterpret_cast<char*>(&end) + kPointerEventHeaderSize, 0, 8);
        output.PostEvent(end);
    }
}

_PointerEvent InteractiveTouch::ProgressRecord(qint32 elapsed, qint32 needed) const
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.hDevice = quint8(deviceNumber);
    record.type = _EventTypeInteractiveTouch;
    record._pe._interactiveTouchEvent.elapsedTicks = elapsed;
    record._pe._interactiveTouchEvent.neededTicks = needed;
    return record;
}
