#pragma once

// The platform a cursor-hiding test runs on: event taps, Accessibility, the cursor and the
// displays, each a fake put in place for the fixture's life.

#include "platformfakes.h"

struct CursorHidingFakes
{
    FakeEventTaps taps;
    FakeAccessibility ax;
    RecordingCursorControl cursor;
    FakeDisplayList displays;
    ScopedPlatformFake<EventTaps> tapsGuard{&taps};
    ScopedPlatformFake<Accessibility> axGuard{&ax};
    ScopedPlatformFake<CursorControl> cursorGuard{&cursor};
    ScopedPlatformFake<DisplayList> displaysGuard{&displays};
};
