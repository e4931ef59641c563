#pragma once

// Number, rectangle, screen, colour and object helpers of the widget kit. Rectangles are Qt's
// (inclusive right and bottom, global coordinates with y down).

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class QObject;
struct QMetaObject;

namespace vornkit {

// (radius × cos a, −radius × sin a): positive angles (degrees) turn counter-clockwise on screen.
QPointF polarPoint(double radius, double angleDegrees);
// from + t × (to − from); t is not limited.
double interpolate(double t, double from, double to);
// min(high, max(low, value)): high wins when low > high.
double clampDouble(double value, double low, double high);
int clampInt(int value, int low, int high);
// (value − low) / (high − low), not limited; 0 when low equals high.
double percent(double value, double low, double high);
// pow(t limited to 0…1, exponent), and its mirror 1 − pow(1 − t, exponent).
double easeIn(double t, double exponent);
double easeOut(double t, double exponent);

// The rectangle of that size centred on the point (integer division); a zero height takes the
// width, giving a square.
QRect rectCenteredAt(const QPoint& centre, int width, int height = 0);
QRect rectCenteredAt(const QPoint& centre, const QSize& size);
QRectF rectCenteredAt(const QPointF& centre, double width, double height = 0);
QRectF rectCenteredAt(const QPointF& centre, const QSizeF& size);
// The same as centeredRect of the widgets that centre a square in themselves.
inline QRect centeredRect(const QPoint& centre, int width, int height = 0)
{
    return rectCenteredAt(centre, width, height);
}
QRectF scaleRectAboutCenter(const QRectF& rect, double sx, double sy);
// The rectangle from a to b, not normalised.
QRectF rectBetweenPoints(const QPointF& a, const QPointF& b);
double pointDistance(const QPoint& a, const QPoint& b);
// The distance from the point to the rectangle's nearest point, its right and bottom coordinates
// counting as inside; 0 inside.
double rectDistanceFromPoint(const QRect& rect, const QPoint& point);

// The union of every screen's geometry; null without screens.
QRect virtualDesktopRect();
// The geometry of the screen at the point, else of the screen nearest to it (the first wins
// ties); null without screens.
QRect screenGeometryNearestPoint(const QPoint& point);
double primaryScreenPixelRatio();

QColor colorWithAlpha(const QColor& color, int alpha);
QFont italicFont(QFont font);
QFont nonItalicFont(QFont font);
QFont fontWithPointSize(QFont font, double size);
// Whether candidate is object or one of its ancestors; false for a null candidate.
bool isSelfOrAncestor(const QObject* object, const QObject* candidate);
// Whether candidate is metaObject or one of its super classes; false for a null candidate.
bool metaObjectInherits(const QMetaObject* metaObject, const QMetaObject* candidate);

} // namespace vornkit
