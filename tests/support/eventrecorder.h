#pragma once

#include <QList>
#include <QMutex>

#include <vector>

// The latest events a posting service was asked for, oldest first: a ring of a fixed size, so a
// long test keeps only the newest. Thread-safe.
template <class Event>
class EventRecorder
{
public:
    explicit EventRecorder(int limit)
        : theLimit(size_t(limit))
    {
    }

    void record(const Event& event)
    {
        QMutexLocker lock(&theMutex);
        if (theEvents.size() < theLimit) {
            theEvents.push_back(event);
            return;
        }
        theEvents[theNext] = event;
        theNext = (theNext + 1) % theEvents.size();
    }

    QList<Event> events() const
    {
        QMutexLocker lock(&theMutex);
        QList<Event> events;
        events.reserve(int(theEvents.size()));
        for (size_t i = 0; i < theEvents.size(); ++i)
            events.append(theEvents[(theNext + i) % theEvents.size()]);
        return events;
    }

    void clear()
    {
        QMutexLocker lock(&theMutex);
        theEvents.clear();
        theNext = 0;
    }

private:
    const size_t theLimit;
    mutable QMutex theMutex;
    std::vector<Event> theEvents;
    size_t theNext = 0;
};
