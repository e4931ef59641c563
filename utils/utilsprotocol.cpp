#include "utils/utilscommands.h"
#include "appkit/utilsbase/utilsdevices.h"

bool IsProtocolInstalled(const QString& name)
{
    for (const unsigned char handle : DeviceHandles()) {
        if (HasProtocol(handle, name))
            return true;
    }
    return false;
}

bool HasProtocol(unsigned char handle, const QString& name)
{
    return BufferSetting(handle, "eeprom.protocol", 1024).toLower() == name;
}
