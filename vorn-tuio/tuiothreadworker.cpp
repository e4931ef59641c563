/*
 * Runs the loop that commits the servers on each tick and emits finished once the stop flag is
 * seen.
 */
#include "vorn-tuio/tuiothreadworker.h"

#include "vorn-tuio/touchrouting.h"

#include "platform/systemclock.h"

namespace vorntuio {

TUIOThreadWorker::TUIOThreadWorker(TouchRouting& routing)
    : theRouting(routing)
{
}

void TUIOThreadWorker::process()
{
    double tick = hostTimeSeconds();
    while (!theStop) {
        theRouting.commitAllServers();
        // Counts from the planned time, so a tick 3 ms late shortens the next wait from about 16.7
        // to 13.7 ms.
        tick += kFrameSeconds;
        const double wait = tick - hostTimeSeconds();
        if (wait > 0)
            sleepSeconds(wait);
    }
    emit finished();
}

} // namespace vorntuio
