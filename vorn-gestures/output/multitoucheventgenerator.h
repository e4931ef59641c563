#pragma once

// The maker of synthetic trackpad gesture and scroll events: one class per macOS release, since
// the layout of the records changed between releases. Exactly one exists while event posting
// runs; all its operations run on the event-posting thread.

#include "vorn-gestures/output/osxgesturedata.h"
#include "vorn-gestures/recognition/gesturerecords.h"

#include <cfloat>
#include <functional>
#include <memory>

class MultitouchEventGenerator
{
public:
    // Both coordinates of a location at this value: no location.
    static constexpr double kNoLocation = DBL_MAX;

    virtual ~MultitouchEventGenerator() = default;

    // One gesture step: the contacts, the HID gesture type (0 plain touches, 5 rotation, 6 scroll,
    // 8 zoom, 16 navigation swipe, 22 smart zoom, 23 dock swipe, 61 begin, 62 end) and the event
    // location.
    virtual void postGestureEvent(const TouchMap* touches, int hidGestureType, double x, double y,
                                  OSX_GestureData data) = 0;
    // One scroll step in pixels; phase 1 began, 2 changed, 4 ended.
    virtual void postScrollEvent(int dx, int dy, int phase, bool momentum, bool momentumFollows, double vx, double vy,
                                 double x, double y) = 0;
    virtual void endActiveGestures(const TouchMap* touches, double x, double y) = 0;
};

// The generator for a macOS minor version: the release it stands for is the version, 12 for 12
// and later; none below 6.
std::unique_ptr<MultitouchEventGenerator> createMultitouchEventGenerator(int macOSMinorVersion);
// The generator class of a release (6 .. 12); none for another number.
std::unique_ptr<MultitouchEventGenerator> createReleaseMultitouchEventGenerator(int release);
// The release whose generator a minor version gets: 0 (none) below 6, the version up to 11, else 12.
int multitouchGeneratorRelease(int macOSMinorVersion);

// Tests make the generators themselves: the factory in place of the releases' own; null restores
// them.
using MultitouchEventGeneratorFactory = std::function<std::unique_ptr<MultitouchEventGenerator>(int macOSMinorVersion)>;
void setMultitouchEventGeneratorFactory(MultitouchEventGeneratorFactory factory);
