#include "vorn-tuio/driverdevices.h"

#include "appkit/driver/driverhelpers.h"
#include "vornapi.h"

namespace vorntuio {

QList<unsigned char> getDeviceList()
{
    QList<unsigned char> handles;
    // Handles are 8-bit: a list that never ends would be a driver fault, not more devices.
    for (int index = 0; index < 256; ++index) {
        const unsigned char handle = HXApiGetRelativeDevice(index);
        if (handle == 0)
            break;
        handles.append(handle);
    }
    return handles;
}

QList<unsigned char> getConnectedDeviceList()
{
    QList<unsigned char> connected;
    for (unsigned char handle : getDeviceList()) {
        unsigned short isConnected = 0;
        if (HXApiIsDeviceConnected(handle, &isConnected) && isConnected)
            connected.append(handle);
    }
    return connected;
}

QMap<QString, unsigned char> devicesByName()
{
    QMap<QString, unsigned char> byName;
    for (unsigned char handle : getDeviceList()) {
        QString name;
        vornGetSetting(handle, "device_name", name);
        byName.insert(name, handle);
    }
    return byName;
}

} // namespace vorntuio
