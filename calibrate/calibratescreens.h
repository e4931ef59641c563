#pragma once

// The desktop's screens as the tool places its windows on them (the platform's display list):
// indexes from 0, monitor numbers from 1.

#include <QRect>

namespace calibrate {

int ScreenCount();
// Empty rectangles for an index the desktop does not have.
QRect ScreenGeometry(int index);
QRect AvailableGeometry(int index);
// The screen's area a calibration window covers: its available area when the global setting
// calibration.force_geometry is "available", else the whole screen.
QRect CalibrationArea(int index);
// A monitor number (from 1) the desktop has; numbers above the screen count, and below 1, become 1.
int ExistingMonitor(int monitor);

} // namespace calibrate
