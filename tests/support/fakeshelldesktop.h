#pragma once

// The desktop around the app for tests: the queries answer with the values below; the calls that
// act are recorded, their callbacks kept for the test to call. Put in place for its lifetime.

#include "fakeshellcalls.h"

#include "vorn-gestures/shell/shelldesktop.h"

#include <QHash>

class FakeShellDesktop : public ShellDesktop
{
public:
    explicit FakeShellDesktop(FakeShellCalls& calls);
    ~FakeShellDesktop() override;

    bool accessibilityEnabled = true;
    bool controlKeyDown = false;
    bool shiftKeyDown = false;
    // What the nearest-element search answers and what the element is.
    NearestClickableElement nearestElement;
    bool nearestIsMenuHoverTarget = false;
    bool nearestSupportsPress = false;
    bool windowActivationPending = false;
    // The last callback handed to activateWindowUnderScreenPosition, for the test to call.
    std::function<void()> windowActivated;
    // What pidForBundleIdentifier answers (0 for the others).
    QHash<QString, qint64> bundlePids;
    // The macOS online displays, by index.
    QList<DisplayBounds> onlineDisplays;
    // The last callback handed to InvokeNotificationCenter, for the test to call as the observer.
    std::function<void()> notificationCenterClosed;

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

private:
    FakeShellCalls& theCalls;
};
