/*
 * Filters the driver's device list down to the devices connected at the moment of the call.
 */
#include "calibrate/calibratedevices.h"

#include "appkit/utilsbase/utilsdevices.h"

namespace calibrate {

QList<unsigned char> ConnectedDevices()
{
    QList<unsigned char> connected;
    for (unsigned char handle : DeviceHandles()) {
        if (IsDeviceConnected(handle))
            connected.append(handle);
    }
    return connected;
}

} // namespace calibrate
