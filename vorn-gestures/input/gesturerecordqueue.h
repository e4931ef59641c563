#pragma once

// The gesture records waiting for the driver link, oldest first. Each posting is a call to the
// driver, and touches (a TUIO source above all) may come faster than those calls: an update of a
// continuous gesture then supersedes the unsent update before it of the same gesture on the same
// device (their steps summed), so the driver gets the current state instead of a backlog. Every
// other record (begin, end, tap) waits its turn and is never dropped. Any thread.

#include "vorn-gestures/recognition/gesturerecords.h"

#include <QMutex>

#include <deque>

class GestureRecordQueue
{
public:
    // Past this many waiting records, the oldest waiting update gives way to a newer record.
    static constexpr std::size_t kMostWaiting = 256;

    struct Entry
    {
        unsigned char device = 0;
        int type = 0;
        int state = 0;
        HXGestureData data;
    };

    // Adds or merges the record; true when the queue was empty, so that the poster must be woken.
    bool push(const Entry& entry);
    // Takes the oldest record; false when none waits.
    bool takeFirst(Entry& entry);
    std::size_t size() const;

private:
    bool mergeLocked(const Entry& entry);
    void makeRoomLocked();

    mutable QMutex theMutex;
    std::deque<Entry> theEntries;
};
