#pragma once

// The driver's devices as the tool walks them.

#include <QList>

namespace calibrate {

// Whether the driver has the device connected now.
bool IsConnected(unsigned char handle);
// The connected devices, in the driver's order.
QList<unsigned char> ConnectedDevices();

} // namespace calibrate
