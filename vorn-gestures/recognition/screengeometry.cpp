#include "vorn-gestures/recognition/screengeometry.h"

#include "vorn-gestures/recognition/geometry.h"

#include <QDebug>

#include <cmath>

namespace {
// The screen that holds point, else the one nearest to it.
const DisplayInfo* screenNearest(const QList<DisplayInfo>& screens, const QPoint& point)
{
    const DisplayInfo* nearest = nullptr;
    double nearestDistance = 0;
    for (const DisplayInfo& screen : screens) {
        if (screen.geometry.contains(point))
            return &screen;
        const double distance = distanceSquaredToRect(Vector2D::fromPoint(point), QRectF(screen.geometry));
        if (!nearest || distance < nearestDistance) {
            nearest = &screen;
            nearestDistance = distance;
        }
    }
    return nearest;
}

float distanceAsFloat(const QPoint& a, const QPoint& b)
{
    const float dx = float(a.x() - b.x());
    const float dy = float(a.y() - b.y());
    return std::sqrt(dx * dx + dy * dy);
}
}

int screenIndexForRect(const QList<DisplayInfo>& screens, const QRect& rect)
{
    for (int i = 0; i < screens.size(); ++i) {
        if (screens[i].geometry == rect)
            return i;
    }
    qWarning() << "Warning: couldn't determine the display's physical size. Gestures may not work as expected!";
    return 0;
}

QPoint farthestScreenCornerFromPoint(const QPoint& point)
{
    const QList<DisplayInfo> screens = DisplayList::instance().displays();
    const DisplayInfo* screen = screenNearest(screens, point);
    if (!screen)
        return point;
    const QRect& g = screen->geometry;
    QPoint farthest = g.topLeft();
    for (const QPoint& corner : {g.topRight(), g.bottomLeft(), g.bottomRight()}) {
        if (distanceAsFloat(corner, point) > distanceAsFloat(farthest, point))
            farthest = corner;
    }
    return farthest;
}
