#include "vorn/pipeline/screenposition.h"

ScreenPosition ScreenPositionOf(qint32 cx, qint32 cy, const MonitorGeometry& m)
{
    ScreenPosition p;
    p.sx = qint32(m.left + (cx * (m.width - 1)) / 65535);
    p.sy = qint32(m.top + (cy * (m.height - 1)) / 65535);
    const qint64 l = m.fromPrimaryCorner ? m.left - m.primaryLeft : m.left;
    const qint64 t = m.fromPrimaryCorner ? m.top - m.primaryTop : m.top;
    p.ix = m.primaryWidth == 0 ? cx : qint32((l * 65536) / m.primaryWidth + (m.width * cx) / m.primaryWidth);
    p.iy = m.primaryHeight == 0 ? cy : qint32((t * 65536) / m.primaryHeight + (m.height * cy) / m.primaryHeight);
    return p;
}
