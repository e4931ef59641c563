#pragma once

#include <QThread>

#include <atomic>

namespace vorntuio {

// A thread that is let go when it does not end within its stop wait: it is never destroyed while
// it runs, but deletes itself at its end (in the thread that owns the object, by its event loop).
class ReleasedThread : public QThread
{
public:
    explicit ReleasedThread(QObject* parent = nullptr);

    // Waits at most waitMs for the end; true when the thread ended then (and is deleted already).
    bool release(int waitMs);

private:
    void deleteOnce();

    std::atomic<bool> theEnded{false};
    std::atomic<bool> theReleased{false};
    std::atomic<bool> theDeleting{false};
};

} // namespace vorntuio
