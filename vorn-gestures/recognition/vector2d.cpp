#include "vorn-gestures/recognition/vector2d.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {
const double kDegreesPerRadian = 180.0 / M_PI;
}

Vector2D& Vector2D::operator+=(const Vector2D& other)
{
    x += other.x;
    y += other.y;
    return *this;
}

Vector2D& Vector2D::operator-=(const Vector2D& other)
{
    x -= other.x;
    y -= other.y;
    return *this;
}

bool Vector2D::operator==(const Vector2D& other) const
{
    if (null || other.null)
        return null == other.null;
    return x == other.x && y == other.y;
}

double Vector2D::length() const
{
    return std::sqrt(lengthSquared());
}

Vector2D Vector2D::normalized() const
{
    const double size = length();
    if (size == 0)
        return kZeroVector;
    return *this / size;
}

double Vector2D::angleTo(const Vector2D& other) const
{
    const double cosine = std::clamp(normalized().dot(other.normalized()), -1.0, 1.0);
    return std::acos(cosine) * kDegreesPerRadian;
}

double Vector2D::angleDegrees() const
{
    return std::atan2(y, x) * kDegreesPerRadian;
}

Vector2D Vector2D::rotated(double radians) const
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return {x * c - y * s, y * c + x * s};
}

Vector2D Vector2D::rounded() const
{
    return {std::round(x), std::round(y)};
}

QDebug operator<<(QDebug debug, const Vector2D& vector)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Vector2D(" << vector.x << "," << vector.y << ")";
    return debug;
}
