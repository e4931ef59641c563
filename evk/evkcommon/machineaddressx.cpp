#include "evk/evkcommon/machineaddressx.h"

#include <cstdio>

int MachineAddressX::Dotted(char* buffer) const
{
    return std::snprintf(buffer, 18, "%2.2X.%2.2X.%2.2X.%2.2X.%2.2X.%2.2X", bytes[0], bytes[1], bytes[2], bytes[3],
                         bytes[4], bytes[5]);
}
