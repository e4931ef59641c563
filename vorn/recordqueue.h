#pragma once

// The pointer-event records waiting for one client, oldest first, in a ring that grows to the
// backlog it meets and is reused while records flow: a flood allocates nothing per record. Once
// empty, a ring grown past kKeptRecords is let go, so that a burst does not hold its memory.

#include "api/include/vornpointerevent.h"

#include <cstddef>
#include <vector>

class RecordQueue
{
public:
    static constexpr size_t kKeptRecords = 8192;

    // The ring never grows past most records: the owner keeps the queue within that bound.
    explicit RecordQueue(size_t most)
        : theMost(most)
    {
    }

    bool empty() const { return theSize == 0; }
    size_t size() const { return theSize; }
    void push_back(const _PointerEvent& record);
    void pop_front();
    // The oldest count records (at most size()) replace what out held and leave the queue.
    void take(size_t count, std::vector<_PointerEvent>& out);
    // Drops the oldest records beyond the newest count, and trades a ring grown past
    // kKeptRecords for one that fits what is left; how many were dropped.
    size_t keepNewest(size_t count);

private:
    void Grow();
    // The records, oldest first, into a ring of that many slots (at least size()).
    void Reallocate(size_t capacity);

    const size_t theMost;
    std::vector<_PointerEvent> theRing;
    size_t theHead = 0;
    size_t theSize = 0;
};
