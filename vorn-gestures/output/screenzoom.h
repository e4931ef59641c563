#pragma once

// The Accessibility screen zoom and pan behind the "zoom screen" and "pan screen" actions: the
// user's zoom settings and their changes, one zoom event per zoom step, and a pan that turns the
// movement of the fingers into tagged mouse moves at the desktop's edges and corners, with
// momentum after the lift and an end once the moves' echoes stop moving. The zoom factor, the
// desktop geometry and the pan state are guarded by one recursive zoom mutex, taken before the
// zoom-probe tap's lock.

#include "vorn-gestures/recognition/vector2d.h"

#include <QString>
#include <QVariantMap>

// Main thread: at the start and stop of event posting.
void initializeScreenZoomTracking();
void removeScreenZoomObserver();
// The change notice: the keys present as numbers replace the settings.
void onCloseViewSettingsChanged(const QVariantMap& userInfo);
// Panning mode 1 and zoom mode 0.
bool canPerformScreenPanning();
// Panning mode 1 or zoom mode 1.
bool canPerformScreenZoom();
void refreshZoomScreenGeometry();
// Stores the measured zoom factor, at least 1.0 (a NaN gives 1.0).
void setScreenZoomFactor(double value);
double screenZoomFactor();

// The factor of a "zoom screen speed" or "pan screen speed" value, 1..100: 50 gives 1.0.
double screenSpeedFactor(int speed);
// One zoom event of the steps the amount gives; nothing for less than one step. A record the
// event-posting queue merged gives the steps of the updates it stands for.
void postScreenZoomEvent(double amount, const Vector2D& location, int updates = 1);

// One step of the pan: state 1 began, 2 changed, 4 ended; the point is the touches' centroid.
void panScreenStep(const QString& gesture, int state, const Vector2D& point);
// One tick of the pan, run by the touch loop on every tick.
void advanceScreenPan();
// The delta is not zero or momentum runs: the touch loop keeps ticking.
bool isScreenPanActive();
bool hasScreenPanDelta();
// Ends the pan and queues the pointer's move back to target (or the last pan point when target is
// null; nothing when both are).
void endScreenPan(const Vector2D& target);
// Ends the pan without moving the pointer.
void stopScreenPanning();
// Posts one tagged pan move at the point (nothing for a null point).
void postPanMouseMove(int dx, int dy, const Vector2D& point);
// An echo of a tagged pan move seen by the zoom-probe tap: where the move to the target landed.
void notePanMoveEcho(int targetX, int targetY, int observedX, int observedY);

// The desktop geometry of the pan, for tests: the four edge points and the four corners (null
// where no display has the united bounds' corner).
struct ZoomScreenGeometry
{
    Vector2D leftEdge, rightEdge, topEdge, bottomEdge;
    Vector2D topLeft, topRight, bottomLeft, bottomRight;
};
ZoomScreenGeometry zoomScreenGeometry();
