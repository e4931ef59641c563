#include "vorn/pipeline/monitorlayout.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {
const char* const kPadding[4] = {"0", "0", "768", "1024"};
}

MonitorLayout::MonitorLayout(const QString& metrics)
    : theFields(metrics.split(QLatin1Char(':')))
{
}

QString MonitorLayout::Field(qint64 k) const
{
    if (k >= 0 && k < theFields.size())
        return theFields.at(k);
    // The padding starts right after the last field, whatever its position in a group.
    const qint64 beyond = k < 0 ? 0 : k - theFields.size();
    return QLatin1String(kPadding[beyond % 4]);
}

MonitorRect MonitorLayout::Group(qint64 g) const
{
    MonitorRect rect;
    rect.left = Field(4 * g).toLongLong();
    rect.top = Field(4 * g + 1).toLongLong();
    rect.bottom = Field(4 * g + 2).toLongLong();
    rect.right = Field(4 * g + 3).toLongLong();
    return rect;
}

MonitorRect MonitorLayout::Desktop(qint64 monitors) const
{
    if (monitors < 1)
        return Group(0);
    // Beyond the fields every group reads as padding, so a count larger than the layout adds
    // nothing new after the first padded group.
    const qint64 groups = std::min<qint64>(monitors, theFields.size() / 4 + 1);
    MonitorRect desktop = Group(1);
    for (qint64 g = 2; g <= groups; ++g) {
        const MonitorRect monitor = Group(g);
        desktop.left = std::min(desktop.left, monitor.left);
        desktop.top = std::min(desktop.top, monitor.top);
        desktop.right = std::max(desktop.right, monitor.right);
        desktop.bottom = std::max(desktop.bottom, monitor.bottom);
    }
    return desktop;
}

QRect MonitorRect::ToRect() const
{
    const qint64 limit = std::numeric_limits<int>::max();
    if (Width() <= 0 || Height() <= 0 || std::max({std::abs(left), std::abs(top), Width(), Height()}) > limit / 2)
        return QRect();
    return QRect(int(left), int(top), int(Width()), int(Height()));
}
