/*
 * Keeps one mutex-guarded total of the bytes granted to decoders and makes callers of Take wait
 * until their request fits. The Share that Take returns carries the claim; destroying it or
 * assigning over it gives the bytes back and wakes the waiters.
 */
#include "evk/evkcomms/inflatebudget.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#include <utility>

qint64 InflateBudget::theBytes = qint64(256) * 1024 * 1024;
int InflateBudget::theWaitMs = 30000;

namespace {
const int kSliceMs = 50;

QMutex theMutex;
QWaitCondition theFreed;
qint64 theInUse = 0;
}

InflateBudget::Share::Share(Share&& other) noexcept
    : theBytes(std::exchange(other.theBytes, 0))
    , theGranted(std::exchange(other.theGranted, false))
{
}

InflateBudget::Share& InflateBudget::Share::operator=(Share&& other) noexcept
{
    if (this != &other) {
        // Bytes already held go back first; overwritten, they would stay counted in theInUse for
        // good.
        Release();
        theBytes = std::exchange(other.theBytes, 0);
        theGranted = std::exchange(other.theGranted, false);
    }
    return *this;
}

InflateBudget::Share::~Share()
{
    Release();
}

void InflateBudget::Share::Release()
{
    if (!theGranted)
        return;
    {
        QMutexLocker lock(&theMutex);
        theInUse -= theBytes;
    }
    // Waiters ask for different amounts, so waking just one could pick one that still does not
    // fit.
    theFreed.wakeAll();
    theGranted = false;
    theBytes = 0;
}

InflateBudget::Share InflateBudget::Take(qint64 bytes, const std::function<bool()>& giveUp)
{
    Share share;
    if (bytes < 0 || bytes > theBytes)
        return share;
    const QDeadlineTimer deadline(theWaitMs);
    QMutexLocker lock(&theMutex);
    // With 256 MiB in all and 200 taken, a request for 56 passes and one for 57 waits.
    while (theInUse + bytes > theBytes) {
        if (deadline.hasExpired())
            return share;
        // Asked without the lock: it may take locks of its own.
        lock.unlock();
        const bool stop = giveUp && giveUp();
        lock.relock();
        if (stop)
            return share;
        theFreed.wait(&theMutex, kSliceMs);
    }
    theInUse += bytes;
    share.theBytes = bytes;
    share.theGranted = true;
    return share;
}

qint64 InflateBudget::InUse()
{
    QMutexLocker lock(&theMutex);
    return theInUse;
}
