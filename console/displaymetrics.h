#pragma once

// The active displays of the session with their names and pixel rectangles, in the desktop's
// global coordinates (origin at the top left of the primary display), as the window server
// lists them (DisplayList).

#include <QRect>
#include <QString>

#include <map>
#include <utility>
#include <vector>

// The display's product name; a null text when no display has that id or it reports none.
QString screenNameForDisplay(quint32 display);
// Appends one (name, rectangle) per active display, at most 32, in the window server's order;
// the vector is not cleared first. The rectangle is inclusive: right and bottom are the last
// pixels inside.
void GetConnectedMonitorMetrics(std::vector<std::pair<QString, QRect>>& metrics);
// Clears the map and stores each active display's id with its rotation in degrees.
void GetDisplayRotations(std::map<quint32, double>& rotations);

// The primary display's area without panels, and the whole desktop (the union of every
// display); empty rectangles when no display is known.
QRect primaryAvailableGeometry();
QRect desktopGeometry();
