/*
 * Picks a monitor for each device from its bind text and stores the choice in the settings.
 * BindDevicesToMonitors reads the published count, names and layout, then SelectMonitor tries
 * names before sizes, with IsMonitorIdentified telling which monitors other devices hold. Devices
 * are handled one after another and a choice is written before the next device is looked at, so
 * their order can decide who gets a contested monitor.
 */
#include "console/monitorbinding.h"

#include "console/agentsettings.h"

namespace {
int selectByName(const QStringList& entries, const QStringList& names, int count,
                 const std::function<bool(int)>& taken)
{
    for (int monitor = 1; monitor <= count; ++monitor) {
        const QString& name = names.at(monitor - 1);
        for (const QString& entry : entries) {
            // An empty entry is contained in every name, so a bind text such as "abc;" accepts the
            // first monitor that is not taken.
            if (name.contains(entry) && !taken(monitor))
                return monitor;
        }
    }
    return 0;
}

int selectBySize(const QStringList& entries, const QStringList& metrics, int count,
                 const std::function<bool(int)>& taken)
{
    int selected = 0;
    for (int monitor = 1; monitor <= count; ++monitor) {
        // Fields 0 to 3 hold the primary display's group, so monitor 1 starts at field 4 and
        // monitor 2 at field 8.
        const int first = 4 * monitor;
        if (metrics.size() < first + 4)
            continue;
        const int left = metrics.at(first).toInt();
        const int top = metrics.at(first + 1).toInt();
        const int bottom = metrics.at(first + 2).toInt();
        const int right = metrics.at(first + 3).toInt();
        // Both edges are inclusive, hence the + 1: left 0 and right 1919 make a width of 1920.
        const QString size = QStringLiteral("%1x%2").arg(right - left + 1).arg(bottom - top + 1);
        for (const QString& entry : entries) {
            if (entry == size && !taken(monitor)) {
                selected = monitor;
                // Leaves only the entry loop; a later monitor whose size also matches replaces
                // this one.
                break;
            }
        }
    }
    return selected;
}
}

bool IsMonitorIdentified(int monitor, unsigned char except)
{
    const QList<unsigned char> devices = AgentSettings::devices();
    for (unsigned char device : devices) {
        if (device == except)
            continue;
        if (AgentSettings::integer(device, "monitor_number") == monitor && AgentSettings::integer(device, "identified") != 0)
            return true;
    }
    return false;
}

int SelectMonitor(const QStringList& entries, const QStringList& names, const QStringList& metrics, int count,
                  const std::function<bool(int)>& taken)
{
    const int byName = selectByName(entries, names, count, taken);
    return byName != 0 ? byName : selectBySize(entries, metrics, count, taken);
}

void BindDevicesToMonitors()
{
    const QList<unsigned char> devices = AgentSettings::devices();
    for (unsigned char device : devices) {
        const int identified = AgentSettings::integer(device, "identified");
        const QString bind = AgentSettings::text(device, QStringLiteral("monitor_bind.display_name")).toLower();
        if (bind.isEmpty())
            continue;
        const QStringList entries = bind.split(QLatin1Char(';'));
        const int count = AgentSettings::integer(0, "monitorsetupcount");
        QStringList names;
        for (int monitor = 1; monitor <= count; ++monitor)
            names << AgentSettings::text(0, QStringLiteral("monitorsetupname-%1").arg(monitor)).toLower();
        const QStringList metrics = AgentSettings::text(0, QStringLiteral("monitorsetupmetrics")).split(QLatin1Char(':'));
        // The device itself does not make a monitor taken: an identified device stays where it is.
        const int monitor = SelectMonitor(entries, names, metrics, count,
                                          [device](int candidate) { return IsMonitorIdentified(candidate, device); });
        // Nothing matched, or the matches were taken: the device keeps the settings it has.
        if (monitor == 0)
            continue;
        if (identified == 0 || AgentSettings::integer(device, "monitor_number") != monitor) {
            AgentSettings::setInteger(device, "monitor_number", monitor);
            AgentSettings::setInteger(device, "identified", 1);
        }
    }
}
