/*
 * Asks DisplayList anew in each call and keeps no state of its own. The name, metrics and rotation
 * functions work on activeDisplays(), while the primary area and the desktop union work on
 * displays().
 */
#include "console/displaymetrics.h"

#include "platform/displaylist.h"

QString screenNameForDisplay(quint32 display)
{
    const QList<DisplayInfo> displays = DisplayList::instance().activeDisplays();
    for (const DisplayInfo& info : displays) {
        if (info.id == display)
            return info.name;
    }
    return QString();
}

void GetConnectedMonitorMetrics(std::vector<std::pair<QString, QRect>>& metrics)
{
    const QList<DisplayInfo> displays = DisplayList::instance().activeDisplays();
    // The name is looked up by id in another query, so a display that goes in between leaves a
    // null name beside its old rectangle.
    for (const DisplayInfo& info : displays)
        metrics.emplace_back(screenNameForDisplay(info.id), info.geometry);
}

void GetDisplayRotations(std::map<quint32, double>& rotations)
{
    rotations.clear();
    const QList<DisplayInfo> displays = DisplayList::instance().activeDisplays();
    for (const DisplayInfo& info : displays)
        rotations[info.id] = info.rotation;
}

QRect primaryAvailableGeometry()
{
    const QList<DisplayInfo> displays = DisplayList::instance().displays();
    for (const DisplayInfo& info : displays) {
        if (info.primary)
            return info.availableGeometry;
    }
    // Without a primary flag the first display stands in.
    return displays.isEmpty() ? QRect() : displays.first().availableGeometry;
}

QRect desktopGeometry()
{
    QRect desktop;
    const QList<DisplayInfo> displays = DisplayList::instance().displays();
    for (const DisplayInfo& info : displays)
        desktop |= info.geometry;
    return desktop;
}
