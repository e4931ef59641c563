#pragma once

// Edge adjustment: most touch surfaces cannot report positions right up to their edges. The
// adjustment learns how far contacts really reach (the extents, grown by every contact outside
// them) and stretches positions in a band along each edge so that the reach covers the whole
// calibrated range. The extents belong to one calibration: a new first or last calibration
// point, or a new band, starts them afresh. Storing them is the owner's business.

#include <QtGlobal>

struct EdgeExtents
{
    qint64 left = 0;
    qint64 top = 0;
    qint64 right = -1;
    qint64 bottom = -1;
};

class EdgeAdjustment
{
public:
    // What the extents were learned for: calx0, caly0, the last point's calx, caly, and the margin.
    struct Calibration
    {
        qint64 x0 = 0, y0 = 0, xLast = 0, yLast = 0, marginPercent = 0;
        bool operator!=(const Calibration& other) const
        {
            return x0 != other.x0 || y0 != other.y0 || xLast != other.xLast || yLast != other.yLast
                   || marginPercent != other.marginPercent;
        }
    };

    // The width of the band for a margin in percent.
    static qint64 Band(qint64 marginPercent) { return marginPercent * 0xffff / 100; }
    // The extents of no learning: the inner square grown by one unit on each side.
    static EdgeExtents ResetExtents(qint64 band);

    // Starts afresh when the calibration changed since the extents were learned (not before the
    // first learning). True when the extents still need loading.
    bool Begin(const Calibration& calibration);
    // The stored extents, x, y, w, h as the settings keep them; w 0 means none stored. Extents
    // that reach into the inner square would make the stretch divide by zero or flip: those
    // sides are moved out to the reset value.
    void Load(qint64 x, qint64 y, qint64 w, qint64 h);
    // Grows the extents to hold the point; true when they grew (the owner stores them).
    bool Learn(qint64 x, qint64 y);
    // Stretches a point that lies in the band; extents must hold it (Learn first).
    void Stretch(qint64& x, qint64& y) const;

    const EdgeExtents& Extents() const { return edgeExtents; }

    EdgeExtents edgeExtents;
    bool loaded = false; // the extents are null until loaded or reset
    qint64 edgeCalX0 = 0, edgeCalY0 = 0, edgeCalXLast = 0, edgeCalYLast = 0, edgeMarginPercent = 0;

private:
    qint64 theBand = 0;
};
