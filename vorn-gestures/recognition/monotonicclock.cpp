#include "vorn-gestures/recognition/monotonicclock.h"

#include <time.h>

double machTimeMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double currentTimeMS()
{
    return machTimeMilliseconds();
}
