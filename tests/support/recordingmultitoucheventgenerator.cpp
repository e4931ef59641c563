#include "recordingmultitoucheventgenerator.h"

RecordingMultitouchEventGenerator::RecordingMultitouchEventGenerator(int release, bool forward)
    : theRelease(release)
{
    if (!forward)
        return;
    // The release's own class, whatever factory is in place.
    theForward = createReleaseMultitouchEventGenerator(release);
}

void RecordingMultitouchEventGenerator::postGestureEvent(const TouchMap* touches, int hidGestureType, double x,
                                                         double y, OSX_GestureData data)
{
    Call call;
    call.kind = Call::Gesture;
    call.touches = touches ? *touches : TouchMap();
    call.hidGestureType = hidGestureType;
    call.data = data;
    call.x = x;
    call.y = y;
    theCalls.record(call);
    if (theForward)
        theForward->postGestureEvent(touches, hidGestureType, x, y, data);
}

void RecordingMultitouchEventGenerator::postScrollEvent(int dx, int dy, int phase, bool momentum,
                                                        bool momentumFollows, double vx, double vy, double x, double y)
{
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
    if (theForward)
        theForward->postScrollEvent(dx, dy, phase, momentum, momentumFollows, vx, vy, x, y);
}

void RecordingMultitouchEventGenerator::endActiveGestures(const TouchMap* touches, double x, double y)
{
    Call call;
    call.kind = Call::EndActive;
    call.touches = touches ? *touches : TouchMap();
    call.x = x;
    call.y = y;
    theCalls.record(call);
    if (theForward)
        theForward->endActiveGestures(touches, x, y);
}

QList<RecordingMultitouchEventGenerator::Call> RecordingMultitouchEventGenerator::calls() const
{
    return theCalls.events();
}
