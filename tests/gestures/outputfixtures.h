#pragma once

// Fixtures of the gestures app's input and output tests: the entries the event-posting thread hands
// to the gesture handling, a clock the test moves, and the generators made while a test runs.

#include "vorn-gestures/output/gesturehandling.h"
#include "vorn-gestures/output/multitoucheventgenerator.h"
#include "recordingmultitoucheventgenerator.h"
#include "vorn-gestures/recognition/monotonicclock.h"

#include "messagelog.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QWaitCondition>
#include <QtGlobal>

#include <atomic>
#include <functional>

namespace outputfixtures {

// One touch entry as the gesture handling got it.
struct TouchEntry
{
    TouchMap touches;
    HXGestureType type;
    HXGestureState state;
    qint32 webBrowserFlag;
    HXGestureData data;
};

// Takes every touch entry in place of the gesture handling for its lifetime.
class TouchEntryLog
{
public:
    TouchEntryLog()
    {
        setTouchEntryHandler([this](const TouchMap& touches, HXGestureType type, HXGestureState state, qint32 web,
                                    const HXGestureData& data) {
            QMutexLocker lock(&theMutex);
            theEntries.append({touches, type, state, web, data});
            theArrived.wakeAll();
        });
    }
    ~TouchEntryLog() { setTouchEntryHandler(nullptr); }

    QList<TouchEntry> entries() const
    {
        QMutexLocker lock(&theMutex);
        return theEntries;
    }
    void clear()
    {
        QMutexLocker lock(&theMutex);
        theEntries.clear();
    }
    // Waits until count entries came; false after timeoutMs.
    bool waitForCount(int count, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        QMutexLocker lock(&theMutex);
        while (theEntries.size() < count) {
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0)
                return false;
            theArrived.wait(&theMutex, quint64(left));
        }
        return true;
    }
    // Waits for an entry that passes the test; its index, -1 after timeoutMs.
    int waitFor(const std::function<bool(const TouchEntry&)>& test, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        QMutexLocker lock(&theMutex);
        for (int checked = 0;;) {
            for (; checked < theEntries.size(); ++checked) {
                if (test(theEntries.at(checked)))
                    return checked;
            }
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0)
                return -1;
            theArrived.wait(&theMutex, quint64(left));
        }
    }

private:
    mutable QMutex theMutex;
    QWaitCondition theArrived;
    QList<TouchEntry> theEntries;
};

// The app's monotonic clock, where the test puts it, for its lifetime.
class ManualClock
{
public:
    explicit ManualClock(double start = 1e6)
    {
        now().store(start);
        setMonotonicClockSource(&read);
    }
    ~ManualClock() { setMonotonicClockSource(nullptr); }

    void set(double ms) { now().store(ms); }
    void advance(double ms) { advanceShared(ms); }
    // For a fake of the test's that moves the clock from another thread.
    static void advanceShared(double ms) { now().store(now().load() + ms); }
    double value() const { return now().load(); }

private:
    static std::atomic<double>& now()
    {
        static std::atomic<double> time{0};
        return time;
    }
    static double read() { return now().load(); }
};

// Recording generators in place of the releases' own for its lifetime; the last one made.
class GeneratorLog
{
public:
    GeneratorLog()
    {
        setMultitouchEventGeneratorFactory([this](int minor) -> std::unique_ptr<MultitouchEventGenerator> {
            const int release = multitouchGeneratorRelease(minor);
            if (release == 0)
                return nullptr;
            auto generator = std::make_unique<RecordingMultitouchEventGenerator>(release);
            theLast.store(generator.get());
            return generator;
        });
    }
    ~GeneratorLog() { setMultitouchEventGeneratorFactory(nullptr); }

    RecordingMultitouchEventGenerator* last() const { return theLast.load(); }

private:
    std::atomic<RecordingMultitouchEventGenerator*> theLast{nullptr};
};

} // namespace outputfixtures

namespace outputfixtures {

using ::MessageLog;

} // namespace outputfixtures
