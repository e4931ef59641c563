#pragma once

#include <QThread>

#include <memory>

namespace vorntuio {

class TouchRouting;
class TUIOThreadWorker;

// The thread that commits every TUIO server 60 times a second (TUIOThreadWorker), owned, stopped
// and waited for by whoever made it.
class FrameThread
{
public:
    explicit FrameThread(TouchRouting& routing);
    // Stops the thread when it still runs.
    ~FrameThread();

    FrameThread(const FrameThread&) = delete;
    FrameThread& operator=(const FrameThread&) = delete;

    // Runs the worker with the calling thread's priority.
    void start();
    // Asks the worker to end after its current tick and waits for the thread to end.
    void stop();
    bool isRunning() const { return theThread.isRunning(); }

private:
    std::unique_ptr<TUIOThreadWorker> theWorker; // lives in theThread; destroyed after it ended
    QThread theThread;
};

} // namespace vorntuio
