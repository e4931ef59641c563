#pragma once

// The window actions and the Notification Center toggle, each on a short-lived thread of its own
// ("Window action thread", "Action thread") that runs one worker slot and ends, deleting itself
// and its worker. The caller does not wait; any number may run at once.

#include "vorn-gestures/recognition/vector2d.h"

// The slot signature is Qt's string form ("1doClose()").
void startWindowActionThread(const char* slotSignature, const Vector2D& point);
void startActionThread(const char* slotSignature);

void closeWindowAt(const Vector2D& point);
void minimizeWindowAt(const Vector2D& point);
void zoomWindowAt(const Vector2D& point);
void toggleFullScreenWindowAt(const Vector2D& point);
void toggleNotificationCenterOnThread();
