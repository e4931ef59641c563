/*
 * A controller that does nothing but write its calls to the log shared with the other fakes, and
 * answer three output queries from public fields. Constructing it installs it as the current
 * ShellController, and destroying it leaves none installed.
 */
#pragma once

// The app's controller for tests: every call recorded; the output switches answer with the
// values below. Put in place for its lifetime.

#include "fakeshellcalls.h"

#include "vorn-gestures/shell/shellcontroller.h"

#include <QThread>

#include <atomic>

class FakeShellController : public ShellController
{
public:
    // The log is held by reference and must outlive this object.
    explicit FakeShellController(FakeShellCalls& calls);
    ~FakeShellController() override;

    // Plain fields without a lock: set them before another thread may ask for them.
    bool touchOutputEnabled = true;
    bool stylusOutputEnabled = true;
    bool systemOutputActive = true;
    // The thread the last showSettingsWindow or quitCleanly ran in.
    std::atomic<QThread*> controllerThread{nullptr};

    void showSettingsWindow() override;
    void quitCleanly() override;
    // The notifications are recorded in the thread that calls them, but that thread is not kept in
    // controllerThread.
    void onVORNConnectionOpened() override { theCalls.record(QStringLiteral("onVORNConnectionOpened")); }
    void onVORNConnectionClosed() override { theCalls.record(QStringLiteral("onVORNConnectionClosed")); }
    void handleSettingsChanged() override { theCalls.record(QStringLiteral("handleSettingsChanged")); }
    void handleConnectedDevicesChanged() override { theCalls.record(QStringLiteral("handleConnectedDevicesChanged")); }
    void updateAllTouchInputOutputInterfaces() override
    {
        theCalls.record(QStringLiteral("updateAllTouchInputOutputInterfaces"));
    }
    void initializeTUIO() override { theCalls.record(QStringLiteral("initializeTUIO")); }
    void deinitializeTUIO() override { theCalls.record(QStringLiteral("deinitializeTUIO")); }
    void loadProfileFromFile(const QString& path) override { theCalls.record(QStringLiteral("loadProfileFromFile ") + path); }
    void startPressVisualization(int x, int y, int ms) override;
    void cancelPressVisualization() override { theCalls.record(QStringLiteral("cancelPressVisualization")); }
    // The queries leave no entry in the log, so a test comparing the whole call list need not
    // allow for them.
    bool touchesEnabled() override { return touchOutputEnabled; }
    bool stylusEnabled() override { return stylusOutputEnabled; }
    bool isSystemOutputInterfaceActive() override { return systemOutputActive; }

private:
    FakeShellCalls& theCalls;
};
