#pragma once

#include <QPoint>
#include <QPointF>

class QDebug;

// A point or a motion of the gestures app: x and y as doubles, and a null flag that says the
// value holds no point (a TUIO contact's missing screen position, a position nobody knows).
// Arithmetic never sets the null flag; sums and products keep the left operand's.
struct Vector2D
{
    double x = 0;
    double y = 0;
    bool null = false;

    bool isNull() const { return null; }

    Vector2D operator+(const Vector2D& other) const { return {x + other.x, y + other.y, null}; }
    Vector2D operator-(const Vector2D& other) const { return {x - other.x, y - other.y, null}; }
    Vector2D operator*(double factor) const { return {x * factor, y * factor, null}; }
    Vector2D operator/(double divisor) const { return {x / divisor, y / divisor, null}; }
    Vector2D& operator+=(const Vector2D& other);
    Vector2D& operator-=(const Vector2D& other);
    // Both null, or both points with exactly the same x and y.
    bool operator==(const Vector2D& other) const;
    bool operator!=(const Vector2D& other) const { return !(*this == other); }

    double lengthSquared() const { return x * x + y * y; }
    double length() const;
    double distanceTo(const Vector2D& other) const { return (*this - other).length(); }
    double distanceSquaredTo(const Vector2D& other) const { return (*this - other).lengthSquared(); }
    double dot(const Vector2D& other) const { return x * other.x + y * other.y; }
    // This vector scaled to length 1; the zero vector for a zero-length one.
    Vector2D normalized() const;
    // The angle between the two directions in degrees, 0..180; 90 when either has no length.
    double angleTo(const Vector2D& other) const;
    // atan2(y, x) in degrees.
    double angleDegrees() const;
    // Rotated by `radians` (anti-clockwise for a y axis pointing up).
    Vector2D rotated(double radians) const;
    // x and y rounded to whole numbers, halves away from zero.
    Vector2D rounded() const;
    // Truncated toward zero.
    QPoint toPoint() const { return {int(x), int(y)}; }
    QPointF toPointF() const { return {x, y}; }
    static Vector2D fromPoint(const QPoint& point) { return {double(point.x()), double(point.y())}; }
    static Vector2D fromPoint(const QPointF& point) { return {point.x(), point.y()}; }
};

// No motion.
inline constexpr Vector2D kZeroVector{0, 0, false};
// No point.
inline constexpr Vector2D kNullVector{0, 0, true};

QDebug operator<<(QDebug debug, const Vector2D& vector);
