#pragma once

// The driver's devices as the tool walks them.

#include <QList>

namespace calibrate {

// The connected devices, in the driver's order.
QList<unsigned char> ConnectedDevices();

} // namespace calibrate
