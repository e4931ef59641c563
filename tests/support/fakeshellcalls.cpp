/*
 * Keeps the shared call list behind a mutex and hands out copies, so callers go through them
 * without the lock.
 */
#include "fakeshellcalls.h"

void FakeShellCalls::record(const QString& call)
{
    QMutexLocker lock(&theMutex);
    theCalls.append(call);
}

QStringList FakeShellCalls::calls() const
{
    QMutexLocker lock(&theMutex);
    return theCalls;
}

QStringList FakeShellCalls::callsNamed(const QString& name) const
{
    QStringList named;
    for (const QString& call : calls()) {
        // The added space keeps a longer name with the same beginning from matching.
        if (call == name || call.startsWith(name + QLatin1Char(' ')))
            named.append(call);
    }
    return named;
}

void FakeShellCalls::clear()
{
    QMutexLocker lock(&theMutex);
    theCalls.clear();
}
