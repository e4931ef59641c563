#pragma once

// The mouse-tracking thread's work: its run loop with the stop check, the two taps and the check
// timers. The state the methods act on is the process's (cursorhiding.h); the helper keeps only the
// timers of its own thread. Its methods are invoked by name, and the timer methods called from
// another thread re-send themselves to the tracking thread without waiting.

#include <QObject>

#include <memory>

class QTimer;

class MouseTrackingThreadHelper : public QObject
{
    Q_OBJECT
public:
    MouseTrackingThreadHelper();
    ~MouseTrackingThreadHelper() override;

    // The thread's entry: the taps, the stop check, the run loop until the thread is cancelled,
    // then the timers and taps go.
    Q_INVOKABLE void runThread();
    // Ends the run loop of a cancelled thread, else makes the taps when they are missing.
    Q_INVOKABLE void checkThread();
    Q_INVOKABLE bool createEventTaps();
    Q_INVOKABLE void destroyEventTaps();
    Q_INVOKABLE bool areEventTapsCreated();
    Q_INVOKABLE void startContinualCursorCheckTimer();
    Q_INVOKABLE void stopContinualCursorCheckTimer();
    Q_INVOKABLE void startPostButtonCursorCheckTimer();
    Q_INVOKABLE void stopPostButtonCursorCheckTimer();

private:
    // True when called on another thread than the helper's: the method was queued there.
    bool resentToTrackingThread(const char* method);
    void enableBackgroundCursor();

    std::unique_ptr<QTimer> theContinualTimer;
    std::unique_ptr<QTimer> thePostButtonTimer;
    double thePostButtonStartMs = 0;
};
