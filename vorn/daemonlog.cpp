#include "vorn/daemonlog.h"

#include "evk/evkcommon/evklog.h"

#include <atomic>

namespace {
std::atomic<int> theOptions{-1};
}

int DaemonLog::Options()
{
    int options = theOptions.load();
    if (options < 0) {
        options = EVKLog::Configured();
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
