#include "vorn-gestures/recognition/monotonicclock.h"

#include <atomic>

#include <time.h>

namespace {
std::atomic<MonotonicClockSource> gSource{nullptr};
}

double machTimeMilliseconds()
{
    if (MonotonicClockSource source = gSource.load())
        return source();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double currentTimeMS()
{
    return machTimeMilliseconds();
}

void setMonotonicClockSource(MonotonicClockSource source)
{
    gSource.store(source);
}
