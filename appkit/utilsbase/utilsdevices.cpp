#include "appkit/utilsbase/utilsdevices.h"

#include "vornapi.h"

QList<unsigned char> DeviceHandles()
{
    QList<unsigned char> handles;
    // Bounded, so a list that never ends (a daemon repeating itself) cannot hold the utility.
    for (int index = 0; index < 255; ++index) {
        const unsigned char handle = HXApiGetRelativeDevice(index);
        if (handle == 0)
            break;
        handles.append(handle);
    }
    return handles;
}

bool ValidateDevice(unsigned char handle)
{
    return DeviceHandles().contains(handle);
}

bool IsDeviceConnected(unsigned char handle)
{
    unsigned short connected = 0;
    return HXApiIsDeviceConnected(handle, &connected) && connected;
}
