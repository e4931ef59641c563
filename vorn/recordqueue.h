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

    bool empty() const { return theSize == 0; }
    size_t size() const { return theSize; }
    void push_back(const _PointerEvent& record);
    void pop_front();
    // The oldest count records (at most size()) replace what out held and leave the queue.
    void take(size_t count, std::vector<_PointerEvent>& out);

private:
    void Grow();

    std::vector<_PointerEvent> theRing;
    size_t theHead = 0;
    size_t theSize = 0;
};
