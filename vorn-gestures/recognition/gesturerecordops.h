#pragma once

// Operations on gesture records that the queue, the gesture handling and the performers share.
// Positions are desktop pixels.

#include "vorn-gestures/recognition/gesturerecords.h"

#include <QList>
#include <QString>

// The newer record, with the scale and rotation steps of both summed and the mean of both
// velocities, so that folding a queued update into a newer one loses no step.
HXGestureData mergeGestureData(const HXGestureData& newer, const HXGestureData& older);

// Where a tap acts: the finger its options choose ("finger to use" for the two- and
// three-finger taps, "use tapping finger" for "press and tap"), else the first finger.
Vector2D tapFingerPosition(const QString& gesture, const HXGestureData& data);

// The finger a drag of fingerCount fingers follows, as its start and current pixel position;
// for 2 and 3 fingers chosen by the option "finger to use" of "two finger drag" or "three finger
// drag". Any other count or option leaves both outputs as they were.
void dragFingerPosition(Vector2D& start, Vector2D& current, const HXGestureData& data, int fingerCount);

// One finger of a tap gesture: its start point (normalised) and start pixel.
struct TapContactPoint
{
    Vector2D position;
    Vector2D screenPosition;
};
// One pair per finger of "tap", "double tap" (1), "two finger tap", "press and tap", "two finger
// double tap" (2), "three finger tap", "three finger double tap" (3); none for other names.
QList<TapContactPoint> tapContactPoints(const QString& gesture, const HXGestureData& data);
// The mean of a tap gesture's tap points, else the touches' centroid, else the zero vector with a
// warning.
Vector2D gestureScreenPosition(const TouchMap& touches, const QString& gesture, const HXGestureData& data);
