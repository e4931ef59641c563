#pragma once

// The timing, statistics and printing the benchmark programs share, so that every figure is
// measured and worked out the same way.

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <vector>

// The steady clock, in nanoseconds; comparable across the processes of one machine.
qint64 NowNs();

// Runs work `rounds` times and returns the shortest run in nanoseconds; prepare, when given,
// runs untimed before each. -1 as soon as a run returns false.
qint64 ShortestRunNs(int rounds, const std::function<bool()>& work, const std::function<void()>& prepare = nullptr);

// How many of `count` things a second, done in `ns` nanoseconds.
double PerSecond(qint64 count, qint64 ns);

// The sample that `percent` percent of the sorted samples come before (50: the median); the
// samples must not be empty.
template <typename T>
T Percentile(std::vector<T> samples, int percent)
{
    const size_t rank = std::min(samples.size() - 1, samples.size() * size_t(percent) / 100);
    std::nth_element(samples.begin(), samples.begin() + rank, samples.end());
    return samples[rank];
}

// One line of a rate against a decoder or pipeline written by hand: what, in a column `width`
// wide, the rate in `unit` per second and the time each, the hand-written rate, their ratio,
// the target, and the note.
void PrintAgainstHandWritten(const char* what, int width, const char* unit, double rate, double baseline, double target,
                             const char* note);

// Sets the environment variable when it is empty: the build's own folders, for a benchmark that
// runs the daemon and is started by hand.
void DefaultEnvironment(const char* name, const char* value);
