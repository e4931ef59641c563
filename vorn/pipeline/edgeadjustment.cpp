#include "vorn/pipeline/edgeadjustment.h"

#include <algorithm>

namespace {
qint64 StretchAxis(qint64 v, qint64 low, qint64 high, qint64 band)
{
    const qint64 hi = 0xffff - band;
    if (v >= band && v <= hi)
        return v;
    if (v > 32766)
        return qint64(double(hi) + double(65535 - hi) * double(v - hi) / double(high - hi));
    return qint64(double(v - low) / double(band - low) * double(band));
}
}

EdgeExtents EdgeAdjustment::ResetExtents(qint64 band)
{
    return {band - 1, band - 1, 0x10000 - band, 0x10000 - band};
}

bool EdgeAdjustment::Begin(const Calibration& calibration)
{
    const Calibration learned{edgeCalX0, edgeCalY0, edgeCalXLast, edgeCalYLast, edgeMarginPercent};
    theBand = Band(calibration.marginPercent);
    if (calibration != learned && edgeCalYLast != 0) {
        edgeExtents = ResetExtents(theBand);
        loaded = true;
    }
    edgeCalX0 = calibration.x0;
    edgeCalY0 = calibration.y0;
    edgeCalXLast = calibration.xLast;
    edgeCalYLast = calibration.yLast;
    edgeMarginPercent = calibration.marginPercent;
    return !loaded;
}

void EdgeAdjustment::Load(qint64 x, qint64 y, qint64 w, qint64 h)
{
    const EdgeExtents reset = ResetExtents(theBand);
    loaded = true;
    if (w == 0) {
        edgeExtents = reset;
        return;
    }
    edgeExtents = {x, y, x + w - 1, y + h - 1};
    edgeExtents.left = std::min(edgeExtents.left, reset.left);
    edgeExtents.top = std::min(edgeExtents.top, reset.top);
    edgeExtents.right = std::max(edgeExtents.right, reset.right);
    edgeExtents.bottom = std::max(edgeExtents.bottom, reset.bottom);
}

bool EdgeAdjustment::Learn(qint64 x, qint64 y)
{
    EdgeExtents& e = edgeExtents;
    if (x >= e.left && x <= e.right && y >= e.top && y <= e.bottom)
        return false;
    e.left = std::min(e.left, x);
    e.right = std::max(e.right, x);
    e.top = std::min(e.top, y);
    e.bottom = std::max(e.bottom, y);
    return true;
}

void EdgeAdjustment::Stretch(qint64& x, qint64& y) const
{
    x = StretchAxis(x, edgeExtents.left, edgeExtents.right, theBand);
    y = StretchAxis(y, edgeExtents.top, edgeExtents.bottom, theBand);
}
