#include "api/apitrace.h"

#include "evk/evkcommon/evksettings.h"

#include <QMutex>

namespace {
enum class Pending { None, On, Off };

QMutex theSwitchMutex;
Pending thePending = Pending::None;

void apply(bool enable)
{
    const int options = EVKLog::Options();
    EVKLog::SetOptions(enable ? options | EVKLog::Dbg : options & ~EVKLog::Dbg);
}
}

ApiTrace::ApiTrace(int flags)
{
    // A log line before the framework's settings exist would stop the process.
    if (EVKSettings::initDone)
        theLine.emplace(flags);
}

void ApiTrace::Enable(bool enable)
{
    QMutexLocker lock(&theSwitchMutex);
    if (!EVKSettings::initDone) {
        thePending = enable ? Pending::On : Pending::Off;
        return;
    }
    apply(enable);
}

void ApiTrace::ApplyPending()
{
    QMutexLocker lock(&theSwitchMutex);
    if (thePending != Pending::None)
        apply(thePending == Pending::On);
    thePending = Pending::None;
}
