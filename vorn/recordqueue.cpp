#include "vorn/recordqueue.h"

#include <algorithm>

void RecordQueue::push_back(const _PointerEvent& record)
{
    if (theSize == theRing.size())
        Grow();
    theRing[(theHead + theSize) % theRing.size()] = record;
    ++theSize;
}

void RecordQueue::pop_front()
{
    if (theSize == 0)
        return;
    theHead = (theHead + 1) % theRing.size();
    --theSize;
}

void RecordQueue::take(size_t count, std::vector<_PointerEvent>& out)
{
    count = std::min(count, theSize);
    out.clear();
    out.reserve(count);
    const size_t first = std::min(count, theRing.size() - theHead);
    out.insert(out.end(), theRing.begin() + std::ptrdiff_t(theHead), theRing.begin() + std::ptrdiff_t(theHead + first));
    out.insert(out.end(), theRing.begin(), theRing.begin() + std::ptrdiff_t(count - first));
    theSize -= count;
    theHead = theSize == 0 ? 0 : (theHead + count) % theRing.size();
    if (theSize == 0 && theRing.size() > kKeptRecords)
        std::vector<_PointerEvent>().swap(theRing);
}

size_t RecordQueue::keepNewest(size_t count)
{
    const size_t dropped = theSize > count ? theSize - count : 0;
    if (dropped > 0) {
        theHead = (theHead + dropped) % theRing.size();
        theSize -= dropped;
    }
    if (theRing.size() > kKeptRecords)
        Reallocate(std::max<size_t>(64, theSize));
    return dropped;
}

void RecordQueue::Grow()
{
    size_t capacity = std::min(theMost, std::max<size_t>(64, theRing.size() * 2));
    // An owner past the bound still loses nothing.
    if (capacity <= theSize)
        capacity = std::max<size_t>(64, theSize * 2);
    Reallocate(capacity);
}

void RecordQueue::Reallocate(size_t capacity)
{
    std::vector<_PointerEvent> ring;
    ring.reserve(capacity);
    for (size_t i = 0; i < theSize; ++i)
        ring.push_back(theRing[(theHead + i) % theRing.size()]);
    ring.resize(ring.capacity());
    theRing.swap(ring);
    theHead = 0;
}
