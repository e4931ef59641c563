#pragma once

// The gestures app's shell over its services: preferences, gesture data, application tests,
// threads, cursor, Accessibility, on-screen keyboards and system settings. The controller's part
// (windows, the driver connection's handlers, the pressure calibration dialog) is left to the
// app's controller, which derives from this class.

#include "vorn-gestures/shell/gestureshell.h"

class ServiceGestureShell : public ShellPreferences,
                            public ShellProcess,
                            public ShellCursor,
                            public ShellDesktop,
                            public ShellKeyboards,
                            public ShellSystemSettings
{
public:
    QVariant getGesturePreference(const char* name, HXPrefType type) override;
    bool getBooleanPreference(const QString& key, bool defaultValue) override;
    int getIntegerPreference(const QString& key, int defaultValue) override;
    QString getStringPreference(const QString& key, const QString& defaultValue) override;
    QVariant getActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type,
                                       const QVariant& defaultValue) override;
    QVariant defaultActionOptionValue(const QString& gesture, const QString& option) override;
    QString getGestureActionPreference(const QString& gesture) override;
    QVariant defaultRepositionCursor(const QString& action) override;
    bool isAPIOnly() override;
    void clearCaches() override;
    QString gestureDisplayName(const QString& gesture) override;
    QString actionDisplayName(const QString& action) override;
    bool isPaintingAppFrontmost() override;
    bool screenPositionInWebBrowser(const Vector2D& point) override;
    OnScreenKeyboardType onScreenKeyboardType() override;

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
    bool rehideCursorIfVisible() override;

    bool isAccessibilityEnabled() override;
    qint64 pidForBundleIdentifier(const QString& bundleId) override;
    void sendQuitAppleEvent(qint64 pid) override;
    void InvokeNotificationCenter(std::function<void()> closed) override;
    bool activateWindowUnderScreenPosition(int x, int y, std::function<void()> done) override;
    bool isControlKeyDown() override;
    bool isShiftKeyDown() override;
    NearestClickableElement findNearestClickableUIElement(const Vector2D& position, int radius) override;
    bool isMenuHoverTarget(const AccessibilityElement& element) override;
    bool uiElementSupportsPress(const AccessibilityElement& element) override;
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
};
