#include "benchstats.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

qint64 ShortestRunNs(int rounds, const std::function<bool()>& work, const std::function<void()>& prepare)
{
    qint64 best = -1;
    for (int round = 0; round < rounds; ++round) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        if (!work())
            return -1;
        const qint64 elapsed = timer.nsecsElapsed();
        best = best < 0 ? elapsed : std::min(best, elapsed);
    }
    return best;
}

double PerSecond(qint64 count, qint64 ns)
{
    return count / (ns / 1e9);
}

void PrintAgainstHandWritten(const char* what, int width, const char* unit, double rate, double baseline, double target,
                             const char* note)
{
    std::printf("%-*s %10.0f %s/s (%.2f us each)   hand-written %10.0f %s/s   ratio %.2f   target %.0f%s\n", width, what, rate,
                unit, 1e6 / rate, baseline, unit, baseline / rate, target, note);
}

void DefaultEnvironment(const char* name, const char* value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, QByteArray(value));
}
