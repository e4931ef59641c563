#pragma once

// The small geometry and arithmetic helpers that the recogniser and the action engine share.

#include "vorn-gestures/recognition/vector2d.h"

#include <QRectF>
#include <QVector>

#include <utility>

// a - b in degrees, brought into [-180, 180] by whole turns.
double angleDifference(double a, double b);

// t * (to - from) + from.
double lerp(double t, double from, double to);

// value clamped into [min, max] and scaled to 0..1, as raw pressure between a device's
// MinPressure and MaxPressure. A range that is empty or reversed (max <= min) gives 1 for a value
// at or above max and 0 otherwise, never a division by zero.
double normalizedInRange(qint64 value, qint64 min, qint64 max);

// (value - inMin) / (inMax - inMin) * (outMax - outMin) + outMin, not clamped.
double mapToRange(double value, double inMin, double inMax, double outMin, double outMax);

// min when value < min, else max when value > max, else value.
double clamp(double value, double min, double max);
int clamp(int value, int min, int max);

// vector / full with its length capped at 1.
Vector2D cappedByLength(const Vector2D& vector, double full);

// 1, 0 or -1 by the sign of value.
int sign(float value);
double sign(double value);

// The mean of the vectors; the zero vector for none.
Vector2D meanVector(const QVector<Vector2D>& vectors);
// Some vector has a length of exactly 0.
bool anyZeroLength(const QVector<Vector2D>& vectors);
// The largest angle in degrees between two of the vectors; 0 for fewer than two.
double maxPairwiseAngle(const QVector<Vector2D>& vectors);

// The area of the triangle, and half the summed areas of the four triangles of four points.
double triangleArea(const Vector2D& p1, const Vector2D& p2, const Vector2D& p3);
double quadrilateralArea(const Vector2D& p1, const Vector2D& p2, const Vector2D& p3, const Vector2D& p4);

// (left, right) of two points: the second comes first unless its x is greater than the first's,
// so on equal x the second point is the left one.
std::pair<Vector2D, Vector2D> sortTwoByX(const QVector<Vector2D>& two);
// Three points in ascending x.
QVector<Vector2D> sortThreeByX(const QVector<Vector2D>& three);

// The squared distance from point to the nearest point of rect (0 inside).
double distanceSquaredToRect(const Vector2D& point, const QRectF& rect);

// The pointer acceleration curve: value^(1/exponent) * gain up to its knee, linear beyond it;
// 0 for a negative value or a gain or exponent that is not positive.
double applyAccelerationCurve(double value, double exponent, double gain);

// vector * factor, or the zero vector when that is shorter than minLength.
Vector2D scaledVectorAboveThreshold(double factor, double minLength, const Vector2D& vector);
