#pragma once

// What the device and controller listings show, once for the utility's "devices" and "pnpinfo"
// and for the diagnostics report (which the tray agent writes too).

#include <QList>
#include <QString>
#include <QStringList>

namespace VornDiagnostics {

// One device as the listings show it.
struct DeviceSummary
{
    unsigned char handle = 0;
    // "OK " (with its blank), "NOK" when not connected, "DISABLED" when the global or the
    // device's own "enabled" reads 0 (over the other two).
    QString status;
    // Its "device_name"; empty when it cannot be read.
    QString name;
    // tr("Unassigned") for monitor 0, else tr("Monitor %1") with the number and, where the
    // monitor's segment map is set and not "1x1", "." and the device's "monitor_segment".
    QString monitor;
    // The global "monitorsetupname-" + its monitor number.
    QString setupName;
};

// Every device of the driver, in its order.
QList<DeviceSummary> DeviceSummaries();

// The global "number_of_controllers" (0 when it cannot be read), and a controller's number as
// the listings write it ("%3.3d").
int ControllerCount();
QString ControllerNumberText(int controller);

// The report's device lines: handle, status, name and monitor label with the setup name, the
// first three ended by tabs.
void DoDevices(QStringList& lines);
// The controller lines: number, a tab, the name, blanks up to four past the longest name (at
// most 88), the "controller_matching".
void DoPnpInfo(QStringList& lines);

} // namespace VornDiagnostics
