#include "appkit/kit/kitgeometry.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornkit {

QPointF polarPoint(double radius, double angleDegrees)
{
    const double a = angleDegrees * 0.017453292519943295;
    return QPointF(radius * std::cos(a), -radius * std::sin(a));
}

double interpolate(double t, double from, double to)
{
    return from + t * (to - from);
}

double clampDouble(double value, double low, double high)
{
    return std::min(high, std::max(low, value));
}

int clampInt(int value, int low, int high)
{
    return std::min(high, std::max(low, value));
}

double percent(double value, double low, double high)
{
    if (low == high)
        return 0.0;
    return (value - low) / (high - low);
}

double easeIn(double t, double exponent)
{
    return std::pow(clampDouble(t, 0.0, 1.0), exponent);
}

double easeOut(double t, double exponent)
{
    return 1.0 - std::pow(1.0 - clampDouble(t, 0.0, 1.0), exponent);
}

QRect rectCenteredAt(const QPoint& centre, int width, int height)
{
    const int h = height == 0 ? width : height;
    return QRect(centre.x() - width / 2, centre.y() - h / 2, width, h);
}

QRect rectCenteredAt(const QPoint& centre, const QSize& size)
{
    return rectCenteredAt(centre, size.width(), size.height());
}

QRectF rectCenteredAt(const QPointF& centre, double width, double height)
{
    const double h = height == 0 ? width : height;
    return QRectF(centre.x() - width / 2, centre.y() - h / 2, width, h);
}

QRectF rectCenteredAt(const QPointF& centre, const QSizeF& size)
{
    return rectCenteredAt(centre, size.width(), size.height());
}

QRectF scaleRectAboutCenter(const QRectF& rect, double sx, double sy)
{
    return rectCenteredAt(rect.center(), rect.width() * sx, rect.height() * sy);
}

QRectF rectBetweenPoints(const QPointF& a, const QPointF& b)
{
    return QRectF(a.x(), a.y(), b.x() - a.x(), b.y() - a.y());
}

double pointDistance(const QPoint& a, const QPoint& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

double rectDistanceFromPoint(const QRect& rect, const QPoint& point)
{
    const double dx = point.x() - std::min(rect.right(), std::max(point.x(), rect.left()));
    const double dy = point.y() - std::min(rect.bottom(), std::max(point.y(), rect.top()));
    return std::sqrt(dx * dx + dy * dy);
}

QRect virtualDesktopRect()
{
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens())
        all = all.united(screen->geometry());
    return all;
}

QRect screenGeometryNearestPoint(const QPoint& point)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* at = QGuiApplication::screenAt(point);
    QRect geometry = at ? at->geometry() : QRect();
    if (geometry.contains(point) || screens.isEmpty())
        return geometry;
    double best = std::numeric_limits<double>::max();
    for (const QScreen* screen : screens) {
        const double distance = rectDistanceFromPoint(screen->geometry(), point);
        if (distance < best) {
            best = distance;
            geometry = screen->geometry();
        }
    }
    return geometry;
}

double primaryScreenPixelRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QColor colorWithAlpha(const QColor& color, int alpha)
{
    return QColor(color.red(), color.green(), color.blue(), alpha);
}

QFont italicFont(QFont font)
{
    font.setStyle(QFont::StyleItalic);
    return font;
}

QFont nonItalicFont(QFont font)
{
    font.setStyle(QFont::StyleNormal);
    return font;
}

QFont fontWithPointSize(QFont font, double size)
{
    font.setPointSizeF(size);
    return font;
}

bool isSelfOrAncestor(const QObject* object, const QObject* candidate)
{
    if (!candidate)
        return false;
    for (const QObject* o = object; o; o = o->parent()) {
        if (o == candidate)
            return true;
    }
    return false;
}

bool metaObjectInherits(const QMetaObject* metaObject, const QMetaObject* candidate)
{
    if (!candidate)
        return false;
    for (const QMetaObject* m = metaObject; m; m = m->superClass()) {
        if (m == candidate)
            return true;
    }
    return false;
}

} // namespace vornkit
