#include "vorn-gestures/services/processlookup.h"

#include "platform/processtable.h"
#include "platform/useridentity.h"

namespace {
constexpr uint kAnyUser = ~0u;

// The matching pids; *readable false when the table was empty (or could not be read).
QList<qint64> matching(const QString& name, uint uid, bool firstOnly, bool* readable = nullptr)
{
    QList<qint64> pids;
    const QList<ProcessInfo> table = ProcessTable::instance().processes();
    if (readable)
        *readable = !table.isEmpty();
    for (const ProcessInfo& process : table) {
        if (process.pid <= 0 || !ProcessTable::commandNameMatches(process.name, name))
            continue;
        if (uid != kAnyUser && process.realUid != uid)
            continue;
        pids.append(process.pid);
        if (firstOnly)
            break;
    }
    return pids;
}

void fill(QList<qint64>& pids, const QString& name, uint uid)
{
    bool readable = false;
    const QList<qint64> found = matching(name, uid, false, &readable);
    if (readable)
        pids = found;
}
}

qint64 findProcessByName(const QString& name)
{
    const QList<qint64> pids = matching(name, kAnyUser, true);
    return pids.isEmpty() ? -1 : pids.first();
}

qint64 findProcessByNameAndUser(const QString& name, uint uid)
{
    const QList<qint64> pids = matching(name, uid, true);
    return pids.isEmpty() ? -1 : pids.first();
}

qint64 findProcessByNameForCurrentUser(const QString& name)
{
    return findProcessByNameAndUser(name, UserIdentity::instance().currentUid());
}

bool processExists(qint64 pid)
{
    return ProcessTable::instance().isRunning(pid);
}

void findProcessesByName(QList<qint64>& pids, const QString& name)
{
    fill(pids, name, kAnyUser);
}

void findProcessesByNameAndUser(QList<qint64>& pids, const QString& name, uint uid)
{
    fill(pids, name, uid);
}
