#pragma once

// The longest time this thread's event loop went without running a 10 ms timer, from the
// object's making on: what a main thread that waited on a peer shows.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class EventLoopGaps
{
public:
    EventLoopGaps()
    {
        theClock.start();
        theTicker.setInterval(10);
        QObject::connect(&theTicker, &QTimer::timeout, [this] { tick(); });
        theTicker.start();
    }
    // In milliseconds, up to now.
    qint64 longest()
    {
        tick();
        return theLongest;
    }

private:
    void tick()
    {
        const qint64 now = theClock.elapsed();
        theLongest = std::max(theLongest, now - theLast);
        theLast = now;
    }

    QTimer theTicker;
    QElapsedTimer theClock;
    qint64 theLast = 0;
    qint64 theLongest = 0;
};
