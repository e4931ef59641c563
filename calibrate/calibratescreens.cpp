/*
 * Answers questions about the desktop from the platform's display list, read afresh on each call,
 * so nothing here goes stale when screens change.
 */
#include "calibrate/calibratescreens.h"

#include "calibrate/calibratesettings.h"

#include "platform/displaylist.h"

namespace calibrate {

int ScreenCount()
{
    return DisplayList::instance().displays().size();
}

QRect ScreenGeometry(int index)
{
    // value() gives a default-constructed display for an index out of range.
    return DisplayList::instance().displays().value(index).geometry;
}

QRect AvailableGeometry(int index)
{
    return DisplayList::instance().displays().value(index).availableGeometry;
}

QRect CalibrationArea(int index)
{
    if (Setting(0, QStringLiteral("calibration.force_geometry")) == QLatin1String("available"))
        return AvailableGeometry(index);
    return ScreenGeometry(index);
}

int ExistingMonitor(int monitor)
{
    // With two screens, 2 stays 2, while 0 and 3 become 1. A missing monitor_number reads as 0 and
    // so lands on monitor 1.
    return monitor < 1 || monitor > ScreenCount() ? 1 : monitor;
}

} // namespace calibrate
