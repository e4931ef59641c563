#pragma once

// The click, double-click, drag and move sequences of the mouse-like gestures, queued as records
// of the event-posting queue: the optional wiggle to a far screen corner, the tablet proximity
// around a pen's click, the landing probe before a click with the cursor correction after its
// button records, and the zoom-scale probe. Event-posting thread.

#include "vorn-gestures/recognition/vector2d.h"

// Buttons: 0 left, 1 right, 2 other; any other number queues no button records. Tablet mode:
// 0 none, 1 touches simulate a tablet (proximity records too), 2 a tablet contact.
void queueClick(int button, int tabletMode, int clickLengthMs, const Vector2D& position);
void queueDoubleClick(int button, int tabletMode, int clickLengthMs, int intervalMs, const Vector2D& position);
// One step of a drag; phase 1 began, 2 changed, 4 ended; pressure -1 means none (1.0 while
// pressed, 0 at the release).
void queueDragStep(int button, int phase, int tabletMode, bool replaceSameType, double pressure, const Vector2D& start,
                   const Vector2D& current);
void queueMouseMove(bool tablet, const Vector2D& position);
// Measures the screen zoom factor around the point with two tagged moves; 1.0 when no probe point
// fits on its screen.
void startZoomScaleProbe(const Vector2D& position);
// The first of four diagonal offsets of radius r whose point (× 1.1) stays r inside the point's
// screen; the null vector, with a warning, when none does.
Vector2D findZoomProbePoint(double radius, const Vector2D& position);
// After a button record of a click: the cursor goes where the landing probe landed when that
// differs from the record's position.
void correctCursorForZoom(const Vector2D& position);
