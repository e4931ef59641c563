#pragma once

// The driver's devices as the client API lists them.

#include <QList>

// The handles of every device the driver has seen, in its order (HXApiGetRelativeDevice 0, 1,
// ... until it gives 0). At most 255: handles are bytes.
QList<unsigned char> DeviceHandles();

// True when the handle is one of the driver's devices.
bool ValidateDevice(unsigned char handle);

// The driver reports the device connected; a failed call counts as not connected.
bool IsDeviceConnected(unsigned char handle);
