#pragma once

// The Accessibility screen zoom and pan that the event-posting side drives; state under the
// zoom mutex of its own.

#include "vorn-gestures/recognition/vector2d.h"

void initializeScreenZoomState();
void removeScreenZoomObserver();
// Stores the measured zoom factor, raised to 1.0 when below it.
void setScreenZoomScaleFactor(double factor);
double screenZoomScaleFactor();
bool isScreenPanning();
bool isScreenPanPending();
void stepScreenPan();
void stopScreenPanning();
// Posts a mouse move at the anchor that pans the zoomed screen by the steps.
void postScreenPanMove(int dx, int dy, const Vector2D& anchor);
// Where the tagged pan event of that grid point landed.
void recordPanEventLanding(int gridX, int gridY, int landingX, int landingY);
