#include "calibrate/calibratedevices.h"

#include "utils/utilsdevices.h"

#include "vornapi.h"

namespace calibrate {

bool IsConnected(unsigned char handle)
{
    // Cleared first: a failed call leaves it as it was.
    unsigned short connected = 0;
    HXApiIsDeviceConnected(handle, &connected);
    return connected != 0;
}

QList<unsigned char> ConnectedDevices()
{
    QList<unsigned char> connected;
    for (unsigned char handle : DeviceHandles()) {
        if (IsConnected(handle))
            connected.append(handle);
    }
    return connected;
}

} // namespace calibrate
