#pragma once

// The scores of the motion rules: how much one update's finger motion looks like a gesture,
// from -1 (not at all) to 1. Deltas are the fingers' motion in this update; a zero vector means
// that finger did not move.

#include "vorn-gestures/recognition/vector2d.h"

#include <QVector>

// (x/2 + 1/2)(y/2 + 1/2)2 - 1: both must agree for a high result.
double combineScores(double x, double y);

// Two fingers moving along the line between them (apart or together). axis is the direction
// from the second finger to the first.
double pinchAndSpreadScore(const Vector2D& axis, const Vector2D& delta1, const Vector2D& delta2);
// Two fingers moving across that line, in opposite directions.
double rotateScore(const Vector2D& axis, const Vector2D& delta1, const Vector2D& delta2);
// Two fingers moving the same way; 0 unless both move.
double twoFingerDragScore(const Vector2D& delta1, const Vector2D& delta2);
// Three or four fingers moving the same way; 0 unless all move.
double multiFingerDragScore(const QVector<Vector2D>& deltas);
// Three to five fingers moving toward or away from each other; deltas in normalised units,
// physicalSize the display's millimetres.
double squeezeAndSplayScore(const QVector<Vector2D>& deltas, const Vector2D& physicalSize);
