#include "vorn-gestures/recognition/motionscores.h"

#include "vorn-gestures/recognition/geometry.h"

#include <cmath>

namespace {
const double kDegreesPerRadian = 180.0 / M_PI;

// Where the score of a two-finger rule turns: the angles between a finger's motion and the axis,
// and between the two fingers' motions, at which it is 1 and -1.
struct TwoFingerRule
{
    double axisFull, axisNone;
    double crossingFull, crossingNone;
};

const TwoFingerRule kPinchAndSpread{35, 70, 110, 70};
const TwoFingerRule kRotate{45, 23, 140, 100};

double angleToAxis(const Vector2D& delta, const Vector2D& axis)
{
    const double cosine = clamp(std::fabs(delta.normalized().dot(axis)), 0.0, 1.0);
    return std::acos(cosine) * kDegreesPerRadian;
}

double clampedMap(double value, double inMin, double inMax, double outMin, double outMax)
{
    return clamp(mapToRange(value, inMin, inMax, outMin, outMax), -1.0, 1.0);
}

double twoFingerScore(const TwoFingerRule& rule, const Vector2D& axis, const Vector2D& delta1, const Vector2D& delta2)
{
    const bool moved1 = delta1 != kZeroVector;
    const bool moved2 = delta2 != kZeroVector;
    if (!moved1 && !moved2)
        return 0;
    if (moved1 != moved2) {
        const double angle = angleToAxis(moved1 ? delta1 : delta2, axis);
        return clamp(mapToRange(angle, rule.axisFull, rule.axisNone, 0.5, -1), -1.0, 0.5);
    }
    const double g1 = clampedMap(angleToAxis(delta1, axis), rule.axisFull, rule.axisNone, 1, -1);
    const double g2 = clampedMap(angleToAxis(delta2, axis), rule.axisFull, rule.axisNone, 1, -1);
    const double crossing = std::acos(clamp(delta1.normalized().dot(delta2.normalized()), -1.0, 1.0)) * kDegreesPerRadian;
    const double l = clampedMap(crossing, rule.crossingFull, rule.crossingNone, 1, -1);
    return combineScores(l, clamp(combineScores(g1, g2), -1.0, 1.0));
}
}

double combineScores(double x, double y)
{
    return (x / 2 + 0.5) * (y / 2 + 0.5) * 2 - 1;
}

double pinchAndSpreadScore(const Vector2D& axis, const Vector2D& delta1, const Vector2D& delta2)
{
    return twoFingerScore(kPinchAndSpread, axis, delta1, delta2);
}

double rotateScore(const Vector2D& axis, const Vector2D& delta1, const Vector2D& delta2)
{
    return twoFingerScore(kRotate, axis, delta1, delta2);
}

double twoFingerDragScore(const Vector2D& delta1, const Vector2D& delta2)
{
    if (delta1 == kZeroVector || delta2 == kZeroVector)
        return 0;
    return clampedMap(delta1.angleTo(delta2), 40, 80, 1, -1);
}

double multiFingerDragScore(const QVector<Vector2D>& deltas)
{
    if (anyZeroLength(deltas))
        return 0;
    const double spread = maxPairwiseAngle(deltas);
    if (spread < 20)
        return 1;
    if (spread < 40)
        return 1 - (spread - 20) / 20;
    if (spread <= 60)
        return -(spread - 40) / 20;
    return -1;
}

double squeezeAndSplayScore(const QVector<Vector2D>& deltas, const Vector2D& physicalSize)
{
    double score = -1;
    for (int i = 0; i < deltas.size(); ++i) {
        for (int j = i + 1; j < deltas.size(); ++j) {
            const double angle = deltas[i].angleTo(deltas[j]);
            const Vector2D motion{deltas[j].x * physicalSize.x, deltas[j].y * physicalSize.y};
            if (angle >= 30 && motion.length() >= 0.05)
                score += clamp(mapToRange(angle, 30, 180, 0, 1), 0.0, 1.0);
        }
    }
    return clamp(score, -1.0, 1.0);
}
