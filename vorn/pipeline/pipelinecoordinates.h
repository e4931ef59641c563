#pragma once

// The units of the touch pipeline, kept apart by type: a position as the controller reports it,
// a calibrated position in 0..65535 on the device's monitor, and a rectangle of the calibrated
// range. 64-bit, since the arithmetic multiplies them by fixed-point factors.

#include <QtGlobal>

struct RawPoint
{
    qint64 x = 0;
    qint64 y = 0;
};

struct CalibratedPoint
{
    qint64 x = 0;
    qint64 y = 0;
};

// Edges included: x0..x1, y0..y1 in calibrated units.
struct CalibratedRect
{
    qint64 x0 = 0;
    qint64 y0 = 0;
    qint64 x1 = 0xffff;
    qint64 y1 = 0xffff;
};
