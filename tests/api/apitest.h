#pragma once

// Helpers of the library's tests: the records a callback receives, the last error as text, and
// waiting for the connection.

#include "pointerrecords.h"
#include "vornapi.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <functional>

namespace apitest {

// The records of one registration. Register with context() and &RecordSink::callback.
class RecordSink
{
public:
    unsigned long context() const { return reinterpret_cast<unsigned long>(this); }

    static void callback(unsigned long context, _PointerEvent* record)
    {
        RecordSink* sink = reinterpret_cast<RecordSink*>(context);
        QMutexLocker lock(&sink->theMutex);
        sink->theRecords.append(*record);
        sink->theThreads.insert(QThread::currentThread());
        sink->theCondition.wakeAll();
    }

    QList<_PointerEvent> records() const
    {
        QMutexLocker lock(&theMutex);
        return theRecords;
    }
    int count() const
    {
        QMutexLocker lock(&theMutex);
        return theRecords.size();
    }
    // The threads the callback ran on.
    QSet<QThread*> threads() const
    {
        QMutexLocker lock(&theMutex);
        return theThreads;
    }

    // The index of the first record at or after from that passes the test; -1 on time-out.
    int waitFor(const std::function<bool(const _PointerEvent&)>& test, int timeoutMs = 5000, int from = 0)
    {
        QElapsedTimer timer;
        timer.start();
        QMutexLocker lock(&theMutex);
        for (;;) {
            for (int i = from; i < theRecords.size(); ++i) {
                if (test(theRecords.at(i)))
                    return i;
            }
            from = qMax(from, int(theRecords.size()));
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0)
                return -1;
            theCondition.wait(&theMutex, quint64(left));
        }
    }
    bool waitForCount(int count, int timeoutMs = 5000)
    {
        return waitFor([](const _PointerEvent&) { return true; }, timeoutMs, count - 1) >= 0;
    }

private:
    mutable QMutex theMutex;
    QWaitCondition theCondition;
    QList<_PointerEvent> theRecords;
    QSet<QThread*> theThreads;
};

// Re-registration after a connection runs beside the connected record's callbacks, so the
// daemon may not know a registration yet when that record arrives: the trigger (a post, a
// setting) is repeated until a matching record comes. False on time-out.
inline bool triggerUntil(RecordSink& sink, const std::function<void()>& trigger,
                         const std::function<bool(const _PointerEvent&)>& test, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    const int from = sink.count();
    while (timer.elapsed() < timeoutMs) {
        trigger();
        if (sink.waitFor(test, 200, from) >= 0)
            return true;
    }
    return false;
}

inline std::function<bool(const _PointerEvent&)> configuration(int subKind)
{
    return [subKind](const _PointerEvent& e) {
        return e.type == _EventTypeConfiguration && e._pe._configEvent.subKind == subKind;
    };
}

inline std::function<bool(const _PointerEvent&)> ofType(quint64 type)
{
    return [type](const _PointerEvent& e) { return e.type == type; };
}

using pointerrecords::bytesOf;
using pointerrecords::record;

inline QString lastError()
{
    char buffer[1024];
    HXApiGetLastError(buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

inline bool waitUntilConnected(bool connected = true, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while ((HXApiIsDriverConnected() != 0) != connected) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace apitest
