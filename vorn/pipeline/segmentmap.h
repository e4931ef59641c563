#pragma once

// The part of the calibrated range that belongs to a device whose touch surface is shared: a
// segment map names the segments, and the device's monitor_segment picks one. A map is either a
// grid "CxR" (C columns by R rows of equal size, segments counted row by row from 1) or a list
// "x:...:x0,y0,x1,y1:..." whose items from the third on are the segments' rectangles in
// hexadecimal. In the single coordinate system the rectangle is then placed in one range that
// spans every monitor of the layout.

#include "vorn/pipeline/monitorlayout.h"
#include "vorn/pipeline/pipelinecoordinates.h"

#include <QString>

namespace SegmentMap {

// The rectangle of segment (from 1; 0 or less reads as 1) of the map; the full range for a map
// of no known form, for a list item that is missing or malformed, and for a grid with 0 or a
// non-digit for its columns or rows.
CalibratedRect Rectangle(const QString& map, int segment);

enum Placement { Placed, NoSuchMonitor, EmptyLayout };

// The rectangle of monitor monitorNumber (1 or more) inside the range width x height (0 reads as
// 0xffff) that spans the layout's monitors 1 .. n. The rectangle stays as it is when the layout
// has no such monitor, or when the monitors span nothing (which would divide by zero).
Placement PlaceInSingleCoordinateSystem(CalibratedRect& rect, qint64 width, qint64 height, const QString& metrics,
                                        int monitorNumber);

} // namespace SegmentMap
