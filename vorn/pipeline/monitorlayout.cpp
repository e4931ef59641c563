#include "vorn/pipeline/monitorlayout.h"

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
