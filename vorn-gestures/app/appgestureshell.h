#pragma once

#include "vorn-gestures/shell/gestureshell.h"

namespace vorngestures {

// The app's answer to what the input and output sides ask of the shell: the preference layer, the
// controller (whose calls are queued to the main thread when they come from elsewhere) and the
// desktop helpers. The on-screen keyboards, the mouse-tracking thread, the keystroke filter and
// the Notification Center watch have no stand-in on this host: their requests are logged at debug
// level and do nothing.
class AppGestureShell : public GestureShell
{
public:
    QVariant getGesturePreference(const char* name, HXPrefType type) override;
    bool getBooleanPreference(const QString& key, bool defaultValue) override;
    int getIntegerPreference(const QString& key, int defaultValue) override;
    QString getStringPreference(const QString& key, const QString& defaultValue) override;
    QVariant getActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type,
                                       const QVariant& defaultValue) override;
    QString getGestureActionPreference(const QString& gesture) override;
    QVariant defaultRepositionCursor(const QString& action) override;
    bool isAPIOnly() override;
    void clearCaches() override;
    QString gestureDisplayName(const QString& gesture) override;
    QString actionDisplayName(const QString& action) override;
    bool isPaintingAppFrontmost() override;
    bool screenPositionInWebBrowser(const Vector2D& point) override;
    OnScreenKeyboardType onScreenKeyboardType() override;

    void showSettingsWindow() override;
    void quitCleanly() override;
    void onVORNConnectionOpened() override;
    void onVORNConnectionClosed() override;
    void handleSettingsChanged() override;
    void handleConnectedDevicesChanged() override;
    void updateAllTouchInputOutputInterfaces() override;
    void initializeTUIO() override;
    void deinitializeTUIO() override;
    void loadProfileFromFile(const QString& path) override;
    void startPressVisualization(int x, int y, int ms) override;
    void cancelPressVisualization() override;
    bool touchesEnabled() override;
    bool stylusEnabled() override;
    bool isSystemOutputInterfaceActive() override;

    void runInMainThread(std::function<void()> work) override;
    int getOSXMinorVersionNumber() override;
    qint64 currentProcessId() override;
    double getDoubleClickTime() override;
    void startMouseTrackingThread() override;
    void stopMouseTrackingThread() override;
    void startEventFilteringWorker() override;
    void stopEventFilteringWorker() override;

    void hideCursor() override;
    bool isCursorHidden() override;
    void showCursor() override;
    void startShowingCursorOnMouseMovement() override;

    bool isAccessibilityEnabled() override;
    qint64 pidForBundleIdentifier(const QString& bundleId) override;
    void sendQuitAppleEvent(qint64 pid) override;
    void InvokeNotificationCenter(std::function<void()> closed) override;
    bool activateWindowUnderScreenPosition(int x, int y, std::function<void()> done) override;
    bool isControlKeyDown() override;
    DisplayBounds displayBoundsAndPhysicalSize(int displayIndex) override;

    KeyboardViewerTapResult handleKeyboardViewerTap(const QPoint& point) override;
    bool isKeyboardViewerOpen() override;
    void displayKeyboardViewer() override;
    void dismissKeyboardViewer() override;
    bool isKeyUpVisible() override;
    void showKeyUp() override;
    void hideKeyUp() override;
    bool isAccessibilityKeyboardEnabled() override;
    void showAccessibilityKeyboard() override;
    void hideAccessibilityKeyboard() override;

    void installInkingPrefPane() override;
    void removeInkingPrefPane() override;
    void overrideSwipeBetweenPages() override;
    void restoreSwipeBetweenPages() override;

    bool isPressureCalibrationRunning() override;
    quint8 pressureCalibrationDevice() override;
    void forwardPressureToCalibration(quint32 rawPressure) override;

private:
    std::atomic<bool> theCursorHidden{false};
};

} // namespace vorngestures
