#include "vorn-gestures/input/gesturerecordqueue.h"

#include "vorn-gestures/recognition/gesturerecordops.h"

#include <algorithm>

bool GestureRecordQueue::push(const Entry& entry)
{
    QMutexLocker lock(&theMutex);
    const bool wasEmpty = theEntries.empty();
    if (mergeLocked(entry))
        return false;
    if (theEntries.size() >= kMostWaiting)
        makeRoomLocked();
    theEntries.push_back(entry);
    return wasEmpty;
}

bool GestureRecordQueue::takeFirst(Entry& entry)
{
    QMutexLocker lock(&theMutex);
    if (theEntries.empty())
        return false;
    entry = theEntries.front();
    theEntries.pop_front();
    return true;
}

std::size_t GestureRecordQueue::size() const
{
    QMutexLocker lock(&theMutex);
    return theEntries.size();
}

bool GestureRecordQueue::mergeLocked(const Entry& entry)
{
    if (entry.state != HXGestureStateChanged)
        return false;
    // Only into the device's last waiting record: its begin or end stays before or after.
    const auto last = std::find_if(theEntries.rbegin(), theEntries.rend(),
                                   [&entry](const Entry& waiting) { return waiting.device == entry.device; });
    if (last == theEntries.rend() || last->state != HXGestureStateChanged || last->type != entry.type)
        return false;
    last->data = mergeGestureData(entry.data, last->data);
    return true;
}

void GestureRecordQueue::makeRoomLocked()
{
    // Updates that merge nowhere (of many gestures in turn): the oldest gives way, its steps folded
    // into the next update of its gesture unless the device's gesture ends or begins before it.
    const auto update = std::find_if(theEntries.begin(), theEntries.end(),
                                     [](const Entry& waiting) { return waiting.state == HXGestureStateChanged; });
    if (update == theEntries.end())
        return;
    for (auto later = std::next(update); later != theEntries.end(); ++later) {
        if (later->device != update->device)
            continue;
        if (later->state != HXGestureStateChanged)
            break;
        if (later->type == update->type) {
            later->data = mergeGestureData(later->data, update->data);
            break;
        }
    }
    theEntries.erase(update);
}
