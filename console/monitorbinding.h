#pragma once

// Binding devices to monitors: a device's monitor_bind.display_name holds ";"-separated entries
// (lower-cased, untrimmed, empty ones kept), each a part of a published monitor name
// (monitorsetupname-<n>) or a size "<width>x<height>" of a monitor of monitorsetupmetrics. The
// first monitor whose name holds an entry wins; failing that, the last monitor whose size is an
// entry. A monitor on which another device is identified is passed over.

#include <QString>
#include <QStringList>

#include <functional>

// Whether a device other than except has monitor_number monitor and is identified.
bool IsMonitorIdentified(int monitor, unsigned char except = 0);

// The monitor (from 1) that the entries select among count monitors with the given lower-cased
// names (index 0 is monitor 1) and the ":"-split layout fields; 0 for none. taken tells whether
// a monitor is passed over. Monitors without a complete group of four fields are not compared by
// size.
int SelectMonitor(const QStringList& entries, const QStringList& names, const QStringList& metrics, int count,
                  const std::function<bool(int)>& taken);

// Binds every device with a monitor_bind.display_name: writes its monitor_number and identified
// 1 when the selected monitor is new to it or it was not identified.
void BindDevicesToMonitors();
