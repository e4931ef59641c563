#pragma once

// The shell's threads, time and process: the main thread's queue, the system's version and
// double-click time, and the workers that watch the mouse and filter events.

#include "vorn-gestures/shell/shellpart.h"

#include <QtGlobal>

#include <functional>

class ShellProcess : public ShellPart<ShellProcess>
{
public:
    virtual ~ShellProcess() = default;

    // Runs work later in the application's main thread.
    virtual void runInMainThread(std::function<void()> work) = 0;
    virtual int getOSXMinorVersionNumber() = 0;
    virtual qint64 currentProcessId() = 0;
    // The system double-click interval in seconds.
    virtual double getDoubleClickTime() = 0;
    virtual void startMouseTrackingThread() = 0;
    virtual void stopMouseTrackingThread() = 0;
    virtual void startEventFilteringWorker() = 0;
    virtual void stopEventFilteringWorker() = 0;
};
