#pragma once

// The continuous scroll-wheel events of the generators from macOS 10.7 on: scroll and momentum
// phases, line and point deltas, and the stop event that ends the finger scroll when momentum
// begins.

#include <QtGlobal>

class QuartzEvent;

// A scroll-wheel event (type 22) with the integer items of a continuous scroll; false when it
// cannot be made. fx and fy are the horizontal and vertical precise deltas.
bool createScrollWheelEvent(int dx, int dy, int scrollPhase, int momentumPhase, double x, double y, double fx,
                            double fy, QuartzEvent* event);

// One scroll step as the generators post it: a momentum begin is preceded by a stop event; a
// finger end that momentum follows (suppressEnd) posts nothing.
void postContinuousScrollEvent(int dx, int dy, int phase, bool momentum, bool suppressEnd, double hp, double vp,
                               double x, double y);
