/*
 * Computes angles, ranges, areas, orderings and response curves on plain numbers and vectors. The
 * functions keep no state between calls and return new values, leaving their inputs unchanged. The
 * scroll code takes its momentum boost from mapToRange and its decay from
 * scaledVectorAboveThreshold.
 */
#include "vorn-gestures/recognition/geometry.h"

#include <algorithm>
#include <cmath>

double angleDifference(double a, double b)
{
    double difference = a - b;
    // Brings the difference into -180 to 180, with both ends possible: 350 and 10 give 340, then
    // -20.
    while (difference > 180)
        difference -= 360;
    while (difference < -180)
        difference += 360;
    return difference;
}

double lerp(double t, double from, double to)
{
    return t * (to - from) + from;
}

double normalizedInRange(qint64 value, qint64 min, qint64 max)
{
    // An empty or reversed range becomes a step at max, which avoids a division by zero.
    if (max <= min)
        return value >= max ? 1 : 0;
    value = std::clamp(value, min, max);
    return double(value - min) / double(max - min);
}

// Does not clamp, so a value outside the input range extrapolates. inMin and inMax must differ,
// which speedFactor checks before it calls.
double mapToRange(double value, double inMin, double inMax, double outMin, double outMax)
{
    return (value - inMin) / (inMax - inMin) * (outMax - outMin) + outMin;
}

namespace {
template <class T>
T clamped(T value, T min, T max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}
}

double clamp(double value, double min, double max)
{
    return clamped(value, min, max);
}

int clamp(int value, int min, int max)
{
    return clamped(value, min, max);
}

Vector2D cappedByLength(const Vector2D& vector, double full)
{
    // (3, 4) with a full length of 10 gives (0.3, 0.4), while (30, 40) is cut back to (0.6, 0.8).
    const Vector2D scaled = vector / full;
    return scaled.length() > 1 ? scaled.normalized() : scaled;
}

int sign(float value)
{
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

double sign(double value)
{
    return value > 0 ? 1.0 : value < 0 ? -1.0 : 0.0;
}

Vector2D meanVector(const QVector<Vector2D>& vectors)
{
    if (vectors.isEmpty())
        return kZeroVector;
    Vector2D sum = kZeroVector;
    for (const Vector2D& vector : vectors)
        sum += vector;
    return sum / vectors.size();
}

bool anyZeroLength(const QVector<Vector2D>& vectors)
{
    return std::any_of(vectors.begin(), vectors.end(), [](const Vector2D& v) { return v.length() == 0; });
}

double maxPairwiseAngle(const QVector<Vector2D>& vectors)
{
    double largest = 0;
    for (int i = 0; i < vectors.size(); ++i) {
        for (int j = i + 1; j < vectors.size(); ++j)
            largest = std::max(largest, vectors[i].angleTo(vectors[j]));
    }
    return largest;
}

double triangleArea(const Vector2D& p1, const Vector2D& p2, const Vector2D& p3)
{
    return std::fabs((p1.y - p2.y) * p3.x + (p3.y - p1.y) * p2.x + (p2.y - p3.y) * p1.x) / 2;
}

double quadrilateralArea(const Vector2D& p1, const Vector2D& p2, const Vector2D& p3, const Vector2D& p4)
{
    // The four triangles cover a convex quadrilateral twice, whatever the order of the points: a
    // unit square gives 4 * 0.5 / 2 = 1.
    return (triangleArea(p1, p2, p3) + triangleArea(p1, p2, p4) + triangleArea(p1, p3, p4) + triangleArea(p2, p3, p4)) / 2;
}

std::pair<Vector2D, Vector2D> sortTwoByX(const QVector<Vector2D>& two)
{
    // Needs two entries; equal x values swap the pair, unlike the stable sort of three.
    if (two[1].x > two[0].x)
        return {two[0], two[1]};
    return {two[1], two[0]};
}

QVector<Vector2D> sortThreeByX(const QVector<Vector2D>& three)
{
    QVector<Vector2D> sorted = three;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Vector2D& a, const Vector2D& b) { return a.x < b.x; });
    return sorted;
}

double distanceSquaredToRect(const Vector2D& point, const QRectF& rect)
{
    const double dx = point.x - clamp(point.x, rect.left(), rect.left() + rect.width());
    const double dy = point.y - clamp(point.y, rect.top(), rect.top() + rect.height());
    return dx * dx + dy * dy;
}

double applyAccelerationCurve(double value, double exponent, double gain)
{
    if (value < 0 || exponent <= 0 || gain <= 0)
        return 0;
    // The knee is where the slope of the power curve reaches 1, so the straight part joins it
    // without a jump. Exponent 2 and gain 4 put it at 4 with the result 8; a value of 9 then gives
    // 9 - 4 + 8 = 13.
    const double knee = std::pow(exponent / gain, -exponent / (exponent - 1));
    if (value <= knee)
        return std::pow(value, 1 / exponent) * gain;
    return value - knee + std::pow(knee, 1 / exponent) * gain;
}

Vector2D scaledVectorAboveThreshold(double factor, double minLength, const Vector2D& vector)
{
    const Vector2D scaled = vector * factor;
    return scaled.length() < minLength ? kZeroVector : scaled;
}
