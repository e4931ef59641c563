#pragma once

#include <QtGlobal>

// The clocks and the sleep behind the TUIO output's time tags and its frame schedule: the Linux
// counterpart of mach absolute time, the time of day and nanosleep. CLOCK_REALTIME gives the
// time of day, CLOCK_MONOTONIC the host time.
class SystemClock
{
public:
    virtual ~SystemClock() = default;

    // Nanoseconds since 1 January 1970 UTC.
    virtual qint64 realtimeNanoseconds() const;
    // Nanoseconds of a clock that never steps back; its origin has no meaning.
    virtual quint64 monotonicNanoseconds() const;
    // One nanosleep of the whole seconds and the remaining nanoseconds; an interrupted sleep is
    // not resumed, a duration of 0 or less returns at once.
    virtual void sleep(double seconds) const;

    static SystemClock& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(SystemClock* fake);
};

// Seconds from 1 January 1900 UTC to 1 January 1970 UTC.
constexpr quint64 kNtpEpochOffsetSeconds = 2208988800ULL;

// The OSC time tag of now: whole seconds since 1900 in the high 32 bits, the fraction of a second
// times 2^32 in the low 32 bits. The wall clock is read once, at the first call of the process
// (its fraction of a second dropped), and the host time elapsed since is added to it, so tags
// never decrease and trail the wall clock by less than a second.
quint64 ntpTimeTag();
// The host time in seconds.
double hostTimeSeconds();
// Sleeps for that many seconds (SystemClock::sleep).
void sleepSeconds(double seconds);
// The time of day in milliseconds: seconds × 1000 + microseconds / 1000.
double timeOfDayMilliseconds();
