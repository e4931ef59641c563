#pragma once

// Follows the frontmost application (for the painting-app and web-browser tests, and to
// re-evaluate the touch interfaces when another application comes to the front) and, while the
// automatic on-screen keyboard is on, the focused element: a text field or area taking the focus
// with a touch device connected opens the on-screen keyboard, anything else closes it. Focus
// changes within the debounce interval lead to one decision on the last element; menus taking the
// focus change nothing. Runs on the main thread, which never waits for an application: the
// Accessibility queries of the focus run on a thread of the manager's own, one after another, and
// their answers come back to the main thread; a poll that comes while the last is out is merged
// into one that follows it. The application tests may be called anywhere.

#include "platform/accessibility.h"
#include "vorn-gestures/recognition/vector2d.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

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
    // Drops the queries not begun and waits for the one under way (bounded by the Accessibility
    // limits): at quit, before the Accessibility service goes. A later query starts them again.
    void stopQueries();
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
    // A focused element and its role, as the query thread read them; an empty role: unchanged
    // (the element known already) or unreadable.
    struct FocusReading
    {
        AccessibilityElement element;
        QString role;
    };
    // Runs work on the query thread; answer hands a result back to the manager's thread.
    void query(std::function<void()> work);
    void answer(std::function<void()> work);
    static FocusReading readFocus(const AccessibilityElement& element, const AccessibilityElement& known);
    void observeFocusInApplication(qint64 pid);
    int watchFocus(qint64 pid, const AccessibilityElement& application, int generation);
    void focusNoticed(qint64 pid, const AccessibilityElement& application, int generation);
    void pollAnswered(int generation, const FocusReading& focused);
    void removeFocusObserver();
    void startFocusTracking();
    void stopFocusTracking();
    void focusedUIElementChanged(const FocusReading& focused);
    bool screenPositionInMapsContent(const Vector2D& position) const;
    bool frontmostIsIn(const char* listName) const;

    std::atomic<bool> theAutoKeyboard{false};
    std::atomic<bool> theAppTracking{false};
    int theActivationObserver = 0; // 0: not tracking
    qint64 theObservedPid = 0;     // 0: no focus observer
    // A removed observer's late notices and the queries of an earlier focus are dropped.
    std::atomic<int> theObserverGeneration{0};
    AccessibilityElement theObservedApplication;
    AccessibilityElement theFocusedElement;
    bool thePollOut = false;   // a poll's queries are on the query thread
    bool thePollAgain = false; // a poll came meanwhile
    std::unique_ptr<QTimer> theDebounceTimer;
    std::unique_ptr<QTimer> thePollTimer;
    QThread theQueryThread;
    std::unique_ptr<QObject> theQueryContext; // lives on the query thread
    mutable QMutex theFrontmostMutex;
    QString theFrontmostBundle;
    qint64 theFrontmostPid = 0;
};

// The single manager's operations, as the rest of the app calls them.
void enableAutoKeyboardToggle();
void disableAutoKeyboardToggle();
void enableAppTracking();
void disableAppTracking();
void stopUIFocusQueries();
QString frontmostBundleIdentifier();
qint64 frontmostProcessId();
bool isPaintingAppFrontmost();
bool isWebBrowserFrontmost();
bool screenPositionInWebBrowser(const Vector2D& position);
