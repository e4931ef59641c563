#pragma once

// Which devices are connected, the monitor each is mapped to ("monitor_number") and where that
// monitor lies on the desktop ("monitorsetupmetrics"), with the rectangles cached per device.

#include <QList>
#include <QRect>

class QScreen;

namespace vornannotate {

// The connected devices whose monitor has a rectangle, in the driver's relative order.
QList<unsigned char> vornConnectedDevices();
// The monitor the driver puts the device's touches on: its "monitor_number", or for a device bound
// to none ("monitor_number" 0, below 0 or unreadable) the primary screen's, the monitor whose
// rectangle group 0 of the layout holds (0 itself when no other group has it).
int vornDeviceMonitor(unsigned char device);
// The n-th of Qt's screens, counting from 1; null outside 1..count.
QScreen* screenForVORNMonitorNumber(int monitor);
// Monitor n's rectangle from group n of "monitorsetupmetrics" (left, top, bottom, right, the last
// two inclusive); a null rectangle without that group.
QRect vornDisplayBounds(int monitor);
// vornDisplayBounds of the device's monitor; null when the layout has no group for it.
QRect vornDeviceDisplayBounds(unsigned char device);
QRect vornDeviceCachedDisplayBounds(unsigned char device);
void clearCaches();

} // namespace vornannotate
