#pragma once

// Counts the enumeration passes and stall probes running at once: a pass that finds another
// holder returns at once, so passes never overlap.

#include <QMutex>
#include <QMutexLocker>

class NoReenter
{
public:
    NoReenter()
    {
        QMutexLocker lock(&theMutex);
        ++theCount;
    }
    ~NoReenter()
    {
        QMutexLocker lock(&theMutex);
        --theCount;
    }
    NoReenter(const NoReenter&) = delete;
    NoReenter& operator=(const NoReenter&) = delete;

    // The holders now, this one included.
    int Count() const
    {
        QMutexLocker lock(&theMutex);
        return theCount;
    }

    static int theCount;
    static QMutex theMutex;
};
