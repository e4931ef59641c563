#pragma once

// Follows the frontmost application (for the painting-app and web-browser tests, and to
// re-evaluate the touch interfaces when another application comes to the front) and, while the
// automatic on-screen keyboard is on, the focused element: a text field or area taking the focus
// with a touch device connected opens the on-screen keyboard, anything else closes it. Focus
// changes within the debounce interval lead to one decision on the last element; menus taking the
// focus change nothing. Runs on the main thread; the application tests may be called anywhere.

#include "platform/accessibility.h"
#include "vorn-gestures/recognition/vector2d.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;
struct RunningApplication;

class UIFocusManager : public QObject
{
    Q_OBJECT
public:
    static UIFocusManager& instance();
    ~UIFocusManager() override;

    void enableAutoKeyboardToggle();
    void disableAutoKeyboardToggle();
    void enableAppTracking();
    void disableAppTracking();
    QString frontmostBundleIdentifier() const;
    qint64 frontmostProcessId() const;
    bool isPaintingAppFrontmost() const;
    bool isWebBrowserFrontmost() const;
    bool screenPositionInWebBrowser(const Vector2D& position) const;

    // Intervals tests shorten (ms).
    int debounceMs = 50;
    int pollMs = 750;
    // How many touch devices are connected (the device table's count; tests give their own).
    std::function<int()> connectedDevices;

public slots:
    void pollFocusedUIElement();
    void handleNewFocusedUIElement();

private:
    UIFocusManager();
    void startFrontmostAppTracking();
    void stopFrontmostAppTracking();
    void frontmostApplicationActivated(const RunningApplication& application);
    void observeFocusInApplication(qint64 pid);
    int watchFocus(qint64 pid, const AccessibilityElement& application, int generation);
    void removeFocusObserver();
    void startFocusTracking();
    void stopFocusTracking();
    void focusedUIElementChanged(const AccessibilityElement& element);
    bool screenPositionInMapsContent(const Vector2D& position) const;
    bool frontmostIsIn(const char* listName) const;

    std::atomic<bool> theAutoKeyboard{false};
    std::atomic<bool> theAppTracking{false};
    int theActivationObserver = 0; // 0: not tracking
    qint64 theObservedPid = 0;     // 0: no focus observer
    int theObserverGeneration = 0; // a removed observer's late notices are ignored
    AccessibilityElement theObservedApplication;
    AccessibilityElement theFocusedElement;
    std::unique_ptr<QTimer> theDebounceTimer;
    std::unique_ptr<QTimer> thePollTimer;
    mutable QMutex theFrontmostMutex;
    QString theFrontmostBundle;
    qint64 theFrontmostPid = 0;
};

// The single manager's operations, as the rest of the app calls them.
void enableAutoKeyboardToggle();
void disableAutoKeyboardToggle();
void enableAppTracking();
void disableAppTracking();
QString frontmostBundleIdentifier();
qint64 frontmostProcessId();
bool isPaintingAppFrontmost();
bool isWebBrowserFrontmost();
bool screenPositionInWebBrowser(const Vector2D& position);
