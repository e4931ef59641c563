#include "appkit/tuiosender/tuiocursormotion.h"

#include <cmath>

namespace vorntuio {

void CursorMotion::startAt(double atX, double atY)
{
    x = lastX = atX;
    y = lastY = atY;
}

void CursorMotion::advance(double dt)
{
    if (dt <= 0)
        dt = 1;
    const double dx = x - lastX;
    const double dy = y - lastY;
    velocityX = dx / dt;
    velocityY = dy / dt;
    speed = std::sqrt(dx * dx + dy * dy) / dt;
    acceleration = (speed - lastSpeed) / dt;
    lastX = x;
    lastY = y;
    lastSpeed = speed;
}

} // namespace vorntuio
