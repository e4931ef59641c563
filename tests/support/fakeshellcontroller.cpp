/*
 * Registers itself as the shell's controller while it exists and turns calls into text entries in
 * the shared log.
 */
#include "fakeshellcontroller.h"

FakeShellController::FakeShellController(FakeShellCalls& calls) : theCalls(calls)
{
    ShellController::setInstance(this);
}

FakeShellController::~FakeShellController()
{
    ShellController::setInstance(nullptr);
}

void FakeShellController::showSettingsWindow()
{
    // Stored before the call is recorded, so a test that sees the entry in the log finds the
    // thread already set.
    controllerThread.store(QThread::currentThread());
    theCalls.record(QStringLiteral("showSettingsWindow"));
}

void FakeShellController::quitCleanly()
{
    controllerThread.store(QThread::currentThread());
    theCalls.record(QStringLiteral("quitCleanly"));
}

void FakeShellController::startPressVisualization(int x, int y, int ms)
{
    theCalls.record(QStringLiteral("startPressVisualization %1 %2 %3").arg(x).arg(y).arg(ms));
}
