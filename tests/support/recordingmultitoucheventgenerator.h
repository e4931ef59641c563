#pragma once

// A generator that records each call (the latest kRecordLimit of them), for tests; it may pass
// each call on to a release's generator as well. Its calls come from the event-posting thread;
// what it recorded may be read from any thread.

#include "eventrecorder.h"
#include "vorn-gestures/output/multitoucheventgenerator.h"

#include <QList>

class RecordingMultitouchEventGenerator : public MultitouchEventGenerator
{
public:
    struct Call
    {
        enum Kind { Gesture, Scroll, EndActive };
        Kind kind = Gesture;
        TouchMap touches;
        int hidGestureType = 0;
        OSX_GestureData data;
        int dx = 0, dy = 0, phase = 0;
        bool momentum = false, momentumFollows = false;
        double vx = 0, vy = 0;
        double x = 0, y = 0;
    };

    static constexpr int kRecordLimit = 4096;

    // The macOS release (6 .. 12) it stands for.
    // With forward, every call goes on to the release's own generator after it was recorded.
    explicit RecordingMultitouchEventGenerator(int release, bool forward = false);

    int release() const { return theRelease; }

    void postGestureEvent(const TouchMap* touches, int hidGestureType, double x, double y,
                          OSX_GestureData data) override;
    void postScrollEvent(int dx, int dy, int phase, bool momentum, bool momentumFollows, double vx, double vy, double x,
                         double y) override;
    void endActiveGestures(const TouchMap* touches, double x, double y) override;

    QList<Call> calls() const;

private:
    const int theRelease;
    std::unique_ptr<MultitouchEventGenerator> theForward;
    EventRecorder<Call> theCalls{kRecordLimit};
};
