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

void RecordQueue::Grow()
{
    std::vector<_PointerEvent> grown;
    size_t capacity = std::min(theMost, std::max<size_t>(64, theRing.size() * 2));
    // An owner past the bound still loses nothing.
    if (capacity <= theSize)
        capacity = std::max<size_t>(64, theSize * 2);
    grown.reserve(capacity);
    for (size_t i = 0; i < theSize; ++i)
        grown.push_back(theRing[(theHead + i) % theRing.size()]);
    grown.resize(grown.capacity());
    theRing.swap(grown);
    theHead = 0;
}
