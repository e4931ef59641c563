#include "evk/evkcomms/configuredport.h"

#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcommon/evksettings.h"

namespace {
struct PortKey
{
    const char* group;
    const char* key;
};

const PortKey kListeningKey{"evk", "listeningport"};
const PortKey kServerKey{"server", "port"};

// The first key that the ini file holds decides (as a number, 0 when it is none); the default
// when it holds neither.
int firstPort(const PortKey& own, const PortKey& other)
{
    for (const PortKey& key : {own, other}) {
        const QString text = EVKSettings::GetSetting(QLatin1String(key.group), QLatin1String(key.key), QString());
        if (!text.isNull())
            return text.toInt();
    }
    return CommonSocket::theDefaultPort;
}
}

int ConfiguredListeningPort()
{
    return firstPort(kListeningKey, kServerKey);
}

int ConfiguredServerPort()
{
    return firstPort(kServerKey, kListeningKey);
}
