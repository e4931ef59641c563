#include "vorn/daemonlog.h"

#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksettings.h"

#include <atomic>

namespace {
std::atomic<int> theOptions{-1};

bool isYes(const char* key)
{
    return EVKSettings::GetSetting(QStringLiteral("evk"), QString::fromLatin1(key), QStringLiteral("n")).toLower()
           == QLatin1String("y");
}
}

int DaemonLog::Configured()
{
    static const struct { const char* key; int flag; } keys[] = {
        {"logsql", 0x01}, {"logerrors", 0x04}, {"logcommands", 0x02}, {"logdebug", 0x08},
        {"logtrace", 0x10}, {"logdebughigh", kDebugHigh}, {"logconsole", 0x40},
    };
    int mask = 0;
    for (const auto& entry : keys) {
        if (isYes(entry.key))
            mask |= entry.flag;
    }
    return mask;
}

int DaemonLog::Options()
{
    int options = theOptions.load();
    if (options < 0) {
        options = Configured();
        int unset = -1;
        theOptions.compare_exchange_strong(unset, options);
    }
    return theOptions.load();
}

void DaemonLog::SetOptions(int mask)
{
    theOptions.store(mask);
    EVKLog::SetOptions(mask);
}
