#pragma once

// Geometry of the desktop's screens, read through the platform layer's display list.

#include "platform/displaylist.h"

#include <QList>
#include <QPoint>
#include <QRect>

// The index of the first screen whose geometry is exactly rect; 0, with a warning, when none is.
int screenIndexForRect(const QList<DisplayInfo>& screens, const QRect& rect);

// The corner of the screen holding point (the nearest screen when none holds it) that lies
// farthest from it, right and bottom being the last pixel column and row; the point itself when
// the desktop has no screen.
QPoint farthestScreenCornerFromPoint(const QPoint& point);
