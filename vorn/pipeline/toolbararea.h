#pragma once

// The on-screen toolbars of a device: rectangles divided into a grid of cells, in calibrated
// units (or raw controller units for an area off the screen). The hit test finds the area and
// the cell that hold a point; where areas overlap the highest index wins.

#include <QtGlobal>

#include <vector>

struct ToolbarArea
{
    qint64 x = 0, y = 0, w = 0, h = 0;
    int columns = 0, rows = 0;
    bool offScreen = false;
    bool enabled = false;
};

struct ToolbarHit
{
    int index = -1;
    int row = -1;
    int column = -1;

    bool IsHit() const { return index >= 0; }
};

// cal: the calibrated position, raw: the raw one (for off-screen areas).
ToolbarHit HitTestToolbars(const std::vector<ToolbarArea>& toolbars, qint64 calX, qint64 calY, qint64 rawX, qint64 rawY);
