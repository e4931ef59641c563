#pragma once

// The mouse-tracking thread's shared work: the two taps and their callbacks, the check timers, and
// the thread's start and stop. Each app derives its thread control: its run loop (runThread), how
// it retries the taps and how a stop reaches the loop (requestStop). The state the methods act on
// is the process's (cursorhiding.h); a helper keeps only the timers of its own thread. Its methods
// are invoked by name, and the timer methods called from another thread re-send themselves to the
// tracking thread without waiting.

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class QTimer;

namespace vorntuio {

class MouseTrackingHelper : public QObject
{
    Q_OBJECT
public:
    MouseTrackingHelper();
    ~MouseTrackingHelper() override;

    // The thread's entry, on the tracking thread: the taps, the run loop until it is stopped,
    // then finishThread.
    virtual void runThread() = 0;
    // Called on the stopping thread after the tracking thread was asked to end
    // (QThread::requestInterruption); the default leaves the loop to see that itself.
    virtual void requestStop() {}

    Q_INVOKABLE bool createEventTaps();
    Q_INVOKABLE void destroyEventTaps();
    Q_INVOKABLE bool areEventTapsCreated();
    Q_INVOKABLE void startContinualCursorCheckTimer();
    Q_INVOKABLE void stopContinualCursorCheckTimer();
    Q_INVOKABLE void startPostButtonCursorCheckTimer();
    Q_INVOKABLE void stopPostButtonCursorCheckTimer();

protected:
    // The end of runThread: the timers (which belong to this thread) and the taps go.
    void finishThread();

private:
    // True when called on another thread than the helper's: the method was queued there.
    bool resentToTrackingThread(const char* method);
    void enableBackgroundCursor();

    std::unique_ptr<QTimer> theContinualTimer;
    std::unique_ptr<QTimer> thePostButtonTimer;
    QElapsedTimer thePostButtonClock;
};

// Starts a tracking thread that runs the helper and owns it (one still registered is stopped
// first: it would keep its taps for good).
void startMouseTrackingHelperThread(std::unique_ptr<MouseTrackingHelper> helper);
// Nothing when no thread runs. Asks the thread to end and waits at most the stop wait in steps;
// a thread still running then is logged ("Note: mouse tracking thread did not stop on its own"),
// let go, and deletes itself and its helper at its end. True when it ended in time.
bool stopMouseTrackingHelperThread();

} // namespace vorntuio
