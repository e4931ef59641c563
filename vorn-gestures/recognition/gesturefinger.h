#pragma once

#include "vorn-gestures/recognition/vector2d.h"

// One tracked finger as the classifier sees it in one update. Positions are normalised to the
// monitor (0..1); velocities are millimetres per millisecond. A delta or smoothed delta shorter
// than 0.12 mm is the zero vector.
struct GestureFinger
{
    int id = 0;
    Vector2D current;
    Vector2D previous;
    Vector2D start;
    Vector2D delta; // current - previous
    Vector2D smoothed;
    Vector2D previousSmoothed;
    Vector2D smoothedDelta; // smoothed - previous smoothed
    Vector2D velocity;
    Vector2D averageVelocity;
    double pressure = -1;
};
