#pragma once

// The shell's threads and process for tests: work for the main thread is queued to the
// application object; the workers' starts and stops are recorded. Put in place for its lifetime.

#include "fakeshellcalls.h"

#include "vorn-gestures/shell/shellprocess.h"

class FakeShellProcess : public ShellProcess
{
public:
    explicit FakeShellProcess(FakeShellCalls& calls);
    ~FakeShellProcess() override;

    int osxMinorVersion = 14;

    void runInMainThread(std::function<void()> work) override;
    int getOSXMinorVersionNumber() override { return osxMinorVersion; }
    qint64 currentProcessId() override;
    double getDoubleClickTime() override { return 0.5; }
    void startMouseTrackingThread() override { theCalls.record(QStringLiteral("startMouseTrackingThread")); }
    void stopMouseTrackingThread() override { theCalls.record(QStringLiteral("stopMouseTrackingThread")); }
    void startEventFilteringWorker() override { theCalls.record(QStringLiteral("startEventFilteringWorker")); }
    void stopEventFilteringWorker() override { theCalls.record(QStringLiteral("stopEventFilteringWorker")); }

private:
    FakeShellCalls& theCalls;
};
