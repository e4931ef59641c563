/*
 * Keeps generator calls as records instead of posting events. Each override copies its arguments
 * into one call record, marked with its kind, and adds it to a shared recorder, from which the
 * list is read back.
 */
#include "vorn-gestures/output/recordingmultitoucheventgenerator.h"

void RecordingMultitouchEventGenerator::postGestureEvent(const TouchMap* touches, int hidGestureType, double x,
                                                         double y, OSX_GestureData data)
{
    Call call;
    call.kind = Call::Gesture;
    // The contacts are copied, so the record does not depend on the caller's map. Null is stored
    // as an empty map, and the two look alike afterwards.
    call.touches = touches ? *touches : TouchMap();
    call.hidGestureType = hidGestureType;
    call.data = data;
    call.x = x;
    call.y = y;
    theCalls.record(call);
}

void RecordingMultitouchEventGenerator::postScrollEvent(int dx, int dy, int phase, bool momentum,
                                                        bool momentumFollows, double vx, double vy, double x, double y)
{
    // Fields that a scroll does not have keep their defaults; check the kind before reading them.
    Call call;
    call.kind = Call::Scroll;
    call.dx = dx;
    call.dy = dy;
    call.phase = phase;
    call.momentum = momentum;
    call.momentumFollows = momentumFollows;
    call.vx = vx;
    call.vy = vy;
    call.x = x;
    call.y = y;
    theCalls.record(call);
}

void RecordingMultitouchEventGenerator::endActiveGestures(const TouchMap* touches, double x, double y)
{
    Call call;
    call.kind = Call::EndActive;
    call.touches = touches ? *touches : TouchMap();
    call.x = x;
    call.y = y;
    theCalls.record(call);
}

QList<RecordingMultitouchEventGenerator::Call> RecordingMultitouchEventGenerator::calls() const
{
    return theCalls.events();
}
