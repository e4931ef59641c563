#include "vorn/pipeline/toolbararea.h"

#include <utility>

ToolbarHit HitTestToolbars(const std::vector<ToolbarArea>& toolbars, qint64 calX, qint64 calY, qint64 rawX, qint64 rawY)
{
    ToolbarHit hit;
    for (size_t i = 0; i < toolbars.size(); ++i) {
        const ToolbarArea& area = toolbars[i];
        if (!area.enabled)
            continue;
        qint64 left = area.x, right = area.x + area.w - 1;
        qint64 top = area.y, bottom = area.y + area.h - 1;
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        const qint64 px = area.offScreen ? rawX : calX;
        const qint64 py = area.offScreen ? rawY : calY;
        if (px < left || px > right || py < top || py > bottom)
            continue;
        hit.index = int(i);
        hit.column = int(float(area.columns) * (float(px - left) / float(right - left + 1)));
        hit.row = int(float(area.rows) * (float(py - top) / float(bottom - top + 1)));
    }
    return hit;
}
