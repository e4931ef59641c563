/*
 * Reads the two POSIX clocks as nanosecond counts and builds time tags, seconds and sleeps from
 * them. The free functions go through SystemClock::instance(), so an installed fake drives them
 * too. A time tag joins a base pair, taken once from both clocks, with the monotonic time elapsed
 * since; later changes of the wall clock therefore do not reach the tags.
 */
#include "platform/systemclock.h"
#include "platform/platformservice.h"

#include <cerrno>
#include <cmath>
#include <mutex>
#include <time.h>

namespace {
timespec readClock(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now;
}

struct TimeTagBase
{
    quint64 seconds = 0;  // since 1900
    quint64 monotonic = 0; // the host time when they were taken
};

const TimeTagBase& timeTagBase()
{
    // Kept for the life of the process: replacing the clock instance after the first tag does not
    // take a new base.
    static TimeTagBase base;
    static std::once_flag once;
    // The frame thread, the driver thread and the main thread all stamp bundles; the base is
    // complete before any of them reads it.
    std::call_once(once, [] {
        const SystemClock& clock = SystemClock::instance();
        base.seconds = quint64(clock.realtimeNanoseconds() / 1000000000) + kNtpEpochOffsetSeconds;
        base.monotonic = clock.monotonicNanoseconds();
    });
    return base;
}
}

qint64 SystemClock::realtimeNanoseconds() const
{
    const timespec now = readClock(CLOCK_REALTIME);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

quint64 SystemClock::monotonicNanoseconds() const
{
    const timespec now = readClock(CLOCK_MONOTONIC);
    return quint64(now.tv_sec) * 1000000000ULL + quint64(now.tv_nsec);
}

void SystemClock::sleep(double seconds) const
{
    // Written as a negated comparison so that NaN returns here too.
    if (!(seconds > 0))
        return;
    double whole = 0;
    // Splits the duration for timespec, whose nanoseconds must stay below one second: 1.25 becomes
    // 1 s and 250000000 ns.
    const double fraction = std::modf(seconds, &whole);
    timespec duration{};
    duration.tv_sec = time_t(whole);
    duration.tv_nsec = long(fraction * 1e9);
    nanosleep(&duration, nullptr);
}

SystemClock& SystemClock::instance()
{
    return PlatformService<SystemClock>::get();
}

void SystemClock::setInstance(SystemClock* fake)
{
    PlatformService<SystemClock>::set(fake);
}

quint64 ntpTimeTag()
{
    const TimeTagBase& base = timeTagBase();
    const quint64 now = SystemClock::instance().monotonicNanoseconds();
    // Unsigned subtraction would wrap to a huge value if the clock read less than the base, so
    // that case counts as no time elapsed.
    const quint64 elapsed = now > base.monotonic ? now - base.monotonic : 0;
    const quint64 seconds = elapsed / 1000000000ULL;
    const quint64 remainder = elapsed - seconds * 1000000000ULL;
    // The remainder is below 1e9, so the result stays below 2^32 and cannot spill into the
    // seconds. With 2500000000 ns elapsed, seconds is 2, the remainder 500000000 and the fraction
    // 2147483648, half of 2^32.
    const quint64 fraction = quint64(double(remainder) / 1e9 * 4294967296.0);
    return (((base.seconds + seconds) & 0xFFFFFFFFULL) << 32) | fraction;
}

double hostTimeSeconds()
{
    return double(SystemClock::instance().monotonicNanoseconds()) / 1e9;
}

void sleepSeconds(double seconds)
{
    SystemClock::instance().sleep(seconds);
}

double timeOfDayMilliseconds()
{
    const qint64 microseconds = SystemClock::instance().realtimeNanoseconds() / 1000;
    return double(microseconds / 1000000) * 1000.0 + double(microseconds % 1000000) / 1000.0;
}
