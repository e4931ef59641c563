#include "vorn/pipeline/segmentmap.h"

#include <QStringList>

#include <algorithm>

namespace SegmentMap {
namespace {
CalibratedRect ListRectangle(const QString& map, int s)
{
    const QStringList items = map.split(QLatin1Char(':'));
    if (items.size() < 3 || s + 2 >= items.size())
        return CalibratedRect();
    const QStringList parts = items.at(s + 2).split(QLatin1Char(','));
    if (parts.size() != 4)
        return CalibratedRect();
    CalibratedRect rect;
    rect.x0 = parts.at(0).toLongLong(nullptr, 16);
    rect.y0 = parts.at(1).toLongLong(nullptr, 16);
    rect.x1 = parts.at(2).toLongLong(nullptr, 16);
    rect.y1 = parts.at(3).toLongLong(nullptr, 16);
    return rect;
}

CalibratedRect GridRectangle(const QString& map, int s)
{
    const int columns = map.at(0).digitValue();
    const int rows = map.at(2).digitValue();
    // No columns or no rows would divide by zero: such a grid is one segment.
    if (columns <= 0 || rows <= 0)
        return CalibratedRect();
    const qint32 width = 0xffff / columns;
    const qint32 height = 0xffff / rows;
    CalibratedRect rect;
    rect.x0 = (s % columns) * width;
    rect.x1 = rect.x0 + width;
    rect.y0 = (s / columns) * height;
    rect.y1 = rect.y0 + height;
    return rect;
}
}

CalibratedRect Rectangle(const QString& map, int segment)
{
    const int s = std::max(segment - 1, 0);
    if (map.isEmpty())
        return CalibratedRect();
    if (map.at(0).toLower() == QLatin1Char('x'))
        return ListRectangle(map, s);
    if (map.size() == 3 && map.at(1) == QLatin1Char('x'))
        return GridRectangle(map, s);
    return CalibratedRect();
}

Placement PlaceInSingleCoordinateSystem(CalibratedRect& rect, qint64 width, qint64 height, const QString& metrics,
                                        int monitorNumber)
{
    const qint64 w = width == 0 ? 0xffff : width;
    const qint64 h = height == 0 ? 0xffff : height;
    const MonitorLayout layout(metrics);
    const int groups = layout.FieldCount() / 4;
    if (layout.FieldCount() < 8 || monitorNumber < 1 || monitorNumber >= groups)
        return NoSuchMonitor;

    // The union of monitors 1 .. n; the primary group takes no part.
    MonitorRect all = layout.Group(1);
    for (int g = 2; g < groups; ++g) {
        const MonitorRect m = layout.Group(g);
        all.left = std::min(all.left, m.left);
        all.top = std::min(all.top, m.top);
        all.right = std::max(all.right, m.right);
        all.bottom = std::max(all.bottom, m.bottom);
    }
    const MonitorRect monitor = layout.Group(monitorNumber);
    const qint64 uw = all.Width();
    const qint64 uh = all.Height();
    if (uw == 0 || uh == 0)
        return EmptyLayout;
    const qint64 mw = monitor.Width();
    const qint64 mh = monitor.Height();
    const qint64 xOffset = w * monitor.left / uw;
    const qint64 yOffset = h * monitor.top / uh;
    rect.x0 = xOffset + (rect.x0 * mw / uw) * w / 65535;
    rect.x1 = xOffset + (rect.x1 * mw / uw) * w / 65535;
    rect.y0 = yOffset + (rect.y0 * mh / uh) * h / 65535;
    rect.y1 = yOffset + (rect.y1 * mh / uh) * h / 65535;
    return Placed;
}

} // namespace SegmentMap
