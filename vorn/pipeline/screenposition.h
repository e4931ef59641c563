#pragma once

// Where a calibrated position (0..65535 on the device's monitor) lies on the desktop: in global
// screen pixels (sx, sy) and in 65536ths of the primary monitor's width and height (ix, iy),
// which go beyond 65535 for monitors right of or below the primary one.

#include <QtGlobal>

struct MonitorGeometry
{
    qint64 left = 0, top = 0, width = 0, height = 0;
    qint64 primaryLeft = 0, primaryTop = 0, primaryWidth = 0, primaryHeight = 0;
    // The "hxvornsu" touch interface measures the monitor from the primary monitor's corner.
    bool fromPrimaryCorner = false;
};

struct ScreenPosition
{
    qint32 sx = 0, sy = 0;
    qint32 ix = 0, iy = 0;
};

// A primary monitor of width or height 0 has no 65536ths: ix (iy) is then the calibrated
// position itself.
ScreenPosition ScreenPositionOf(qint32 cx, qint32 cy, const MonitorGeometry& monitor);
