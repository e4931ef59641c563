#pragma once

// A gesture shell for tests. Preferences live in a map of full setting names ("gesture " +
// name, "gesture action " + gesture, "gesture action option " + gesture + " " + option; a
// gesture's display name is its name) that falls back to the defaults the recogniser and the
// engine state for the settings they read. Every other call is recorded; the queries answer
// with the public values below. The fake is put in place for its lifetime.

#include "vorn-gestures/shell/gestureshell.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>

class FakeGestureShell : public ShellPreferences,
                         public ShellController,
                         public ShellProcess,
                         public ShellCursor,
                         public ShellDesktop,
                         public ShellKeyboards,
                         public ShellSystemSettings,
                         public ShellPressureCalibration
{
public:
    FakeGestureShell();
    ~FakeGestureShell() override;

    // Stores under a full setting name; an invalid value removes the entry.
    void setPreference(const QString& key, const QVariant& value);
    void setGesturePreference(const QString& name, const QVariant& value);
    void setGestureAction(const QString& gesture, const QString& action);
    void setActionOption(const QString& gesture, const QString& option, const QVariant& value);
    // A gesture's own default of an option, in place of the built-in one.
    void setOptionDefault(const QString& gesture, const QString& option, const QVariant& value);
    // The action a gesture has when none is stored ("no action" otherwise).
    void setDefaultAction(const QString& gesture, const QString& action);

    // The calls recorded so far, one text each ("startPressVisualization 10 20 1000").
    QStringList calls() const;
    QStringList callsNamed(const QString& name) const;
    void clearCalls();

    // What the queries answer.
    bool controlKeyDown = false;
    bool shiftKeyDown = false;
    // What the nearest-element search answers and what the element is.
    NearestClickableElement nearestElement;
    bool nearestIsMenuHoverTarget = false;
    bool nearestSupportsPress = false;
    KeyboardViewerTapResult keyboardViewerTapResult = 0;
    bool accessibilityEnabled = true;
    bool cursorHidden = false;
    bool touchOutputEnabled = true;
    bool stylusOutputEnabled = true;
    bool systemOutputActive = true;
    bool paintingAppFrontmost = false;
    bool inWebBrowser = false;
    bool windowActivationPending = false;
    // The last callback handed to activateWindowUnderScreenPosition, for the test to call.
    std::function<void()> windowActivated;
    int osxMinorVersion = 14;
    // What pidForBundleIdentifier answers (0 for the others).
    QHash<QString, qint64> bundlePids;
    // The macOS online displays, by index.
    QList<DisplayBounds> onlineDisplays;
    bool pressureCalibrationRunning = false;
    quint8 pressureCalibrationHandle = 0;
    // The thread the last showSettingsWindow or quitCleanly ran in.
    std::atomic<QThread*> controllerThread{nullptr};
    // The last callback handed to InvokeNotificationCenter, for the test to call as the observer.
    std::function<void()> notificationCenterClosed;

    QVariant getGesturePreference(const char* name, HXPrefType type) override;
    bool getBooleanPreference(const QString& key, bool defaultValue) override;
    int getIntegerPreference(const QString& key, int defaultValue) override;
    QString getStringPreference(const QString& key, const QString& defaultValue) override;
    QVariant getActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type,
                                       const QVariant& defaultValue) override;
    QString getGestureActionPreference(const QString& gesture) override;
    QVariant defaultActionOptionValue(const QString& gesture, const QString& option) override;
    QVariant defaultRepositionCursor(const QString& action) override;
    bool isAPIOnly() override;
    void clearCaches() override { record(QStringLiteral("clearCaches")); }
    QString gestureDisplayName(const QString& gesture) override;
    QString actionDisplayName(const QString& action) override;
    bool isPaintingAppFrontmost() override { return paintingAppFrontmost; }
    bool screenPositionInWebBrowser(const Vector2D&) override { return inWebBrowser; }
    OnScreenKeyboardType onScreenKeyboardType() override;

    void showSettingsWindow() override
    {
        controllerThread.store(QThread::currentThread());
        record(QStringLiteral("showSettingsWindow"));
    }
    void quitCleanly() override
    {
        controllerThread.store(QThread::currentThread());
        record(QStringLiteral("quitCleanly"));
    }
    void onVORNConnectionOpened() override { record(QStringLiteral("onVORNConnectionOpened")); }
    void onVORNConnectionClosed() override { record(QStringLiteral("onVORNConnectionClosed")); }
    void handleSettingsChanged() override { record(QStringLiteral("handleSettingsChanged")); }
    void handleConnectedDevicesChanged() override { record(QStringLiteral("handleConnectedDevicesChanged")); }
    void updateAllTouchInputOutputInterfaces() override { record(QStringLiteral("updateAllTouchInputOutputInterfaces")); }
    void initializeTUIO() override { record(QStringLiteral("initializeTUIO")); }
    void deinitializeTUIO() override { record(QStringLiteral("deinitializeTUIO")); }
    void loadProfileFromFile(const QString& path) override { record(QStringLiteral("loadProfileFromFile ") + path); }
    void startPressVisualization(int x, int y, int ms) override;
    void cancelPressVisualization() override { record(QStringLiteral("cancelPressVisualization")); }
    bool touchesEnabled() override { return touchOutputEnabled; }
    bool stylusEnabled() override { return stylusOutputEnabled; }
    bool isSystemOutputInterfaceActive() override { return systemOutputActive; }

    void runInMainThread(std::function<void()> work) override;
    int getOSXMinorVersionNumber() override { return osxMinorVersion; }
    qint64 currentProcessId() override;
    double getDoubleClickTime() override { return 0.5; }
    void startMouseTrackingThread() override { record(QStringLiteral("startMouseTrackingThread")); }
    void stopMouseTrackingThread() override { record(QStringLiteral("stopMouseTrackingThread")); }
    void startEventFilteringWorker() override { record(QStringLiteral("startEventFilteringWorker")); }
    void stopEventFilteringWorker() override { record(QStringLiteral("stopEventFilteringWorker")); }

    void hideCursor() override { record(QStringLiteral("hideCursor")); }
    bool isCursorHidden() override { return cursorHidden; }
    void showCursor() override { record(QStringLiteral("showCursor")); }
    void startShowingCursorOnMouseMovement() override { record(QStringLiteral("startShowingCursorOnMouseMovement")); }

    bool isAccessibilityEnabled() override { return accessibilityEnabled; }
    qint64 pidForBundleIdentifier(const QString& bundleId) override;
    void sendQuitAppleEvent(qint64 pid) override;
    void InvokeNotificationCenter(std::function<void()> closed) override;
    bool activateWindowUnderScreenPosition(int x, int y, std::function<void()> done) override;
    bool isControlKeyDown() override { return controlKeyDown; }
    bool isShiftKeyDown() override { return shiftKeyDown; }
    NearestClickableElement findNearestClickableUIElement(const Vector2D&, int) override { return nearestElement; }
    bool isMenuHoverTarget(const AccessibilityElement&) override { return nearestIsMenuHoverTarget; }
    bool uiElementSupportsPress(const AccessibilityElement&) override { return nearestSupportsPress; }
    DisplayBounds displayBoundsAndPhysicalSize(int displayIndex) override;

    KeyboardViewerTapResult handleKeyboardViewerTap(const QPoint& point) override;
    bool isKeyboardViewerOpen() override { return false; }
    void displayKeyboardViewer() override { record(QStringLiteral("displayKeyboardViewer")); }
    void dismissKeyboardViewer() override { record(QStringLiteral("dismissKeyboardViewer")); }
    bool isKeyUpVisible() override { return false; }
    void showKeyUp() override { record(QStringLiteral("showKeyUp")); }
    void hideKeyUp() override { record(QStringLiteral("hideKeyUp")); }
    bool isAccessibilityKeyboardEnabled() override { return false; }
    void showAccessibilityKeyboard() override { record(QStringLiteral("showAccessibilityKeyboard")); }
    void hideAccessibilityKeyboard() override { record(QStringLiteral("hideAccessibilityKeyboard")); }

    void installInkingPrefPane() override { record(QStringLiteral("installInkingPrefPane")); }
    void removeInkingPrefPane() override { record(QStringLiteral("removeInkingPrefPane")); }
    void overrideSwipeBetweenPages() override { record(QStringLiteral("overrideSwipeBetweenPages")); }
    void restoreSwipeBetweenPages() override { record(QStringLiteral("restoreSwipeBetweenPages")); }

    bool isPressureCalibrationRunning() override { return pressureCalibrationRunning; }
    quint8 pressureCalibrationDevice() override { return pressureCalibrationHandle; }
    void forwardPressureToCalibration(quint32 rawPressure) override;

private:
    void record(const QString& call);
    // The stored value, else the default, else an invalid variant.
    QVariant lookup(const QString& key) const;

    mutable QMutex theMutex;
    QHash<QString, QVariant> thePreferences;
    QHash<QString, QString> theDefaultActions;
    QHash<QString, QVariant> theOptionDefaults;
    QStringList theCalls;
};
