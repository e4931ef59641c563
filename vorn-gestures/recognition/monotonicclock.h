#pragma once

// The one clock of the gestures app: CLOCK_MONOTONIC in milliseconds. The recogniser's platform,
// the event-posting queue and the action engine all read it, so their times compare.

// Milliseconds of the monotonic clock since an arbitrary start (the boot); never goes back.
double machTimeMilliseconds();

// The same clock, under the name the geometry and recognition code use.
double currentTimeMS();

// Tests drive the clock: the function in place of CLOCK_MONOTONIC for both readings; null
// restores it.
using MonotonicClockSource = double (*)();
void setMonotonicClockSource(MonotonicClockSource source);
