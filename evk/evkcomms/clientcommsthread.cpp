#include "evk/evkcomms/clientcommsthread.h"

#include "evk/evkcommon/evklog.h"

#include <set>

namespace {
std::set<QString> theTargets;
}

bool ClientCommsInit(unsigned, const QString& target)
{
    EVKLog(0x10) << "ClientCommsInit()";
    if (!theTargets.insert(target).second) {
        EVKLog(0x20) << "CommsInit - failed, already called for " << target;
        return false;
    }
    return true;
}

void ClientCommsTerminate()
{
    EVKLog(0x10) << "ClientCommsTerminate()";
    theTargets.clear();
}
