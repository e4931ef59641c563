#include "tools/installermessage/processnamelookup.h"

#include "platform/processtable.h"

#include <QString>

#include <algorithm>

int GetAllPIDsForProcessName(const char* name, pid_t* pids, size_t capacity, size_t* matchCount, int* error)
{
    if (error)
        *error = 0;
    if (matchCount)
        *matchCount = 0;
    if (pids)
        std::fill(pids, pids + capacity, pid_t(0));
    if (!name || !pids || capacity == 0 || !matchCount)
        return kBadLookupArgument;

    const QString wanted = QString::fromLocal8Bit(name);
    size_t found = 0;
    for (const ProcessInfo& process : ProcessTable::instance().processes()) {
        if (process.pid <= 0 || !ProcessTable::commandNameMatches(process.name, wanted))
            continue;
        if (found == capacity) {
            *matchCount = found;
            return kTooManyProcesses;
        }
        pids[found++] = pid_t(process.pid);
    }
    *matchCount = found;
    return found > 0 ? kProcessesFound : kNoProcessFound;
}

pid_t GetPIDForProcessName(const char* name)
{
    pid_t pid = 0;
    size_t count = 0;
    if (GetAllPIDsForProcessName(name, &pid, 1, &count, nullptr) != kProcessesFound)
        return -1;
    return pid;
}

bool installerMessageAlreadyRunning()
{
    pid_t pids[100];
    size_t count = 0;
    const int result = GetAllPIDsForProcessName("VORNInstallerMessage", pids, 100, &count, nullptr);
    return result == kTooManyProcesses || (result == kProcessesFound && count >= 2);
}
