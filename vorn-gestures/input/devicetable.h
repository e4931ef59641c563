#pragma once

// The gestures app's devices: one HXDevice per driver device handle, refreshed from the driver's
// settings, and the routing of digitiser records to their subdevices. The table is guarded by the
// link mutex; the operations take it themselves.

#include "vornpointerevent.h"

#include <QMap>
#include <QRect>
#include <QString>

// Receiving thread, link mutex held: the record goes to its device's subdevice; an unknown handle
// is logged, records of a calibrating device and other types are dropped.
void routeDigitiserEvent(const _PointerEvent& record);

// Refreshes every device the driver lists (nothing while not connected).
void updateDeviceInformation();
int deviceCount();
int connectedDeviceCount();
bool anyDeviceSupportsPressure();
void setDeviceMaxPressure(unsigned char handle, int value);
// Display name to handle of every pressure-capable device; equal names get " (2)", " (3)", ...
QMap<QString, unsigned char> deviceNameMap();
bool devicesNeedDisplayUpdate();
void handleDeviceCalibrationSignal(unsigned char handle);
void releaseAllStyluses();
void releaseAllTouches();
// The handle of the device whose subdevice has the touch source; 0 when none (with a warning when
// warn is set). Reads a map of its own under a lock of its own, so it may be called under the
// touch-source mutex, where the link mutex may not be taken.
unsigned char deviceHandleForTouchSource(int touchSourceIndex, bool warn);
// Where monitor index m lies: its desktop rect, the matching Qt screen's index and physical size
// in millimetres (-1, -1 unknown).
void displayPropertiesForMonitor(QRect& rect, int& screenIndex, double physicalSize[2], int monitorIndex);
// Deletes every device with its subdevices (each removes its touch source).
void deleteAllDevices();

// The touch sources' devices, kept by the subdevices as they come and go.
void noteTouchSourceDevice(int touchSourceIndex, unsigned char handle);
void forgetTouchSourceDevice(int touchSourceIndex);
