#pragma once

// The driver's devices as the TUIO app walks them.

#include <QList>
#include <QMap>
#include <QString>

namespace vorntuio {

// Every device handle the driver knows, in its order (ascending handles).
QList<unsigned char> getDeviceList();
// Those of them that are connected now.
QList<unsigned char> getConnectedDeviceList();
// Each device's device_name → its handle; of two devices with one name the later handle wins.
QMap<QString, unsigned char> devicesByName();

} // namespace vorntuio
