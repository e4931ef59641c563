#pragma once

namespace vorntuio {

// Where a TUIO cursor is and how it moved since its last "set": the figures a "set" message
// carries. Both TUIO senders keep one for each cursor.
struct CursorMotion
{
    double x = 0, y = 0;
    double lastX = 0, lastY = 0; // where the last advance left it
    double velocityX = 0, velocityY = 0; // per unit of the advance's dt
    double speed = 0, lastSpeed = 0;
    double acceleration = 0;

    // A new cursor at x, y: no motion yet.
    void startAt(double atX, double atY);
    // Velocity, speed and acceleration from the move since the last advance over dt (a dt of 0 or
    // less counts as 1); the current position becomes the last one.
    void advance(double dt);
};

} // namespace vorntuio
