#include "vorn-gestures/output/generators/swipesmoothing.h"

#include "vorn-gestures/recognition/geometry.h"

#include <cmath>

namespace {
constexpr float kReleaseVelocityScale = 110.0f;

float historyVelocity(const float* s, int n)
{
    if (n >= 5)
        return ((s[1] - s[0]) + (s[2] - s[1]) + (s[3] - s[2]) + (s[4] - s[3])) / 4;
    if (n == 4)
        return ((s[2] - s[1]) + (s[3] - s[2]) + (s[4] - s[3])) / 3;
    if (n == 3)
        return ((s[3] - s[2]) + (s[4] - s[3])) / 2;
    if (n == 2)
        return (s[4] - s[3]) / 1;
    return 0;
}

quint16 endPhaseOf(qint32 phase, float velocity, float progress)
{
    switch (phase) {
    case 1: return 1;
    case 2: return 2;
    case 4:
        if (std::fabs(velocity) < 0.006f && std::fabs(double(progress)) < 0.3)
            return 8;
        return sign(velocity) != sign(progress) ? 8 : 4;
    default: return 0;
    }
}

void appendSwipe10_7(SwipeSmoother& smoother, QList<HidRecord>& records, EventFieldMap& fields,
                     const OSX_GestureData& data, quint64 timestamp, bool dock)
{
    const int index = records.size();
    records.append(HidRecord(dock ? 48 : 32));
    const SwipeState swipe = smoother.smoothSwipeProgress(fields, data);
    HidRecord& record = records[index];
    record.u32(0, quint32(record.size())).u32(4, dock ? kHidDockSwipe : kHidNavigationSwipe).u64(8, timestamp);
    record.u32(16, quint32(swipe.endPhase) << 28).u8(20, 1).u32(24, quint32(data.swipeDirection));
    if (dock) {
        record.u32(28, quint16(data.motion))
            .i32(32, toFixed16(swipe.progress))
            .i32(36, toFixed16(float(swipe.positionX)))
            .i32(40, toFixed16(float(swipe.positionY)));
    }
    if (data.phase != 4)
        return;
    HidRecord velocity(40);
    velocity.u32(0, 40).u32(4, kHidVelocity).u64(8, timestamp).u8(20, dock ? 2 : 1);
    velocity.i32(24, toFixed16(swipe.releaseVelocity)).i32(28, toFixed16(swipe.releaseVelocity)).i32(32, toFixed16(0));
    records.append(velocity);
}
}

SwipeState SwipeSmoother::smoothSwipeProgress(EventFieldMap& fields, const OSX_GestureData& data)
{
    SwipeState result;
    if (data.phase == 1) {
        theProgress = 0;
        theSampleCount = 0;
        for (float& slot : theHistory)
            slot = 0;
    }
    if (data.motion == 1 || data.motion == 2) {
        result.positionX = double(data.deltaX);
        result.positionY = double(data.deltaY);
        if (data.naturalDirection) {
            result.positionX = -result.positionX;
            result.positionY = -result.positionY;
        }
    }
    if (data.motion == 1)
        theProgress = float(theProgress + result.positionX);
    else if (data.motion == 2)
        theProgress = float(theProgress + result.positionY);
    else if (data.motion == 3)
        theProgress = float(double(theProgress) + double(data.dockProgress) * 0.25);
    for (int slot = 0; slot < 6; ++slot)
        theHistory[slot] = theHistory[slot + 1];
    theHistory[6] = theProgress;
    const int n = theSampleCount++;
    const float velocity = historyVelocity(theHistory, n);
    result.endPhase = endPhaseOf(data.phase, velocity, theProgress);
    if (data.phase == 4) {
        result.releaseVelocity = velocity * kReleaseVelocityScale;
        fields.insert(129, EventFieldValue::floating(result.releaseVelocity));
        fields.insert(130, EventFieldValue::floating(result.releaseVelocity));
    } else {
        fields.insert(129, EventFieldValue::floating(0));
        fields.insert(130, EventFieldValue::floating(0));
    }
    if (data.motion == 3 && data.phase == 1)
        fields.insert(115, EventFieldValue::signedInt(theProgress < 0 ? 32 : 16));
    else
        fields.insert(115, EventFieldValue::unsignedInt(quint32(data.swipeDirection)));
    fields.insert(123, EventFieldValue::signedInt(data.motion));
    fields.insert(134, EventFieldValue::signedInt(result.endPhase));
    fields.insert(124, EventFieldValue::floating(theProgress));
    fields.insert(125, EventFieldValue::real(result.positionX));
    fields.insert(126, EventFieldValue::real(result.positionY));
    fields.insert(131, EventFieldValue::floating(0));
    fields.insert(136, EventFieldValue::signedInt(0));
    fields.insert(132, EventFieldValue::signedInt(result.endPhase));
    if (data.motion == 3 && data.phase == 4)
        fields.insert(133, EventFieldValue::signedInt(theProgress >= 0 ? 34 : 36));
    result.progress = theProgress;
    return result;
}

void appendDockSwipeRecords10_7(SwipeSmoother& smoother, QList<HidRecord>& records, EventFieldMap& fields,
                                const OSX_GestureData& data, quint64 timestamp)
{
    appendSwipe10_7(smoother, records, fields, data, timestamp, true);
}

void appendNavigationSwipeRecords10_7(SwipeSmoother& smoother, QList<HidRecord>& records, EventFieldMap& fields,
                                      const OSX_GestureData& data, quint64 timestamp)
{
    appendSwipe10_7(smoother, records, fields, data, timestamp, false);
}
