#pragma once

// The timed click, drag and move sequences of the event-posting thread.

#include "vorn-gestures/recognition/vector2d.h"

// After a mouse record whose zoom-probe mode is 2 was posted: puts the cursor where the zoomed
// screen shows the position.
void correctZoomedCursorPosition(const Vector2D& position);
