#pragma once

// The one clock of the gestures app: CLOCK_MONOTONIC in milliseconds. The recogniser's platform,
// the event-posting queue and the action engine all read it, so their times compare.

// Milliseconds of the monotonic clock since an arbitrary start (the boot); never goes back.
double machTimeMilliseconds();

// The same clock, under the name the geometry and recognition code use.
double currentTimeMS();
