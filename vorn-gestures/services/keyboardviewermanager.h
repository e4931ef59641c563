#pragma once

// Opens, closes and watches the system's Keyboard Viewer. Every show first ends a running viewer
// (it opens reliably only as a fresh process), every show or hide arms a guard time during which
// requests are refused and retried, and after its window closes the viewer's process is ended,
// politely first and by force later. Where the desktop has an on-screen keyboard
// (OnScreenKeyboard), that is the viewer: shown and hidden through it, with the same guard times.
// Intervals are members tests shorten.

#include "platform/accessibility.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRecursiveMutex>

#include <memory>

class QTimer;

class KeyboardViewerManager : public QObject
{
    Q_OBJECT
public:
    static KeyboardViewerManager& instance();
    // Tests make their own; the app uses instance().
    KeyboardViewerManager();
    ~KeyboardViewerManager() override;

    // True when open or being opened; otherwise retried every retryMs for retryLimitMs.
    bool displayKeyboardViewer();
    bool dismissKeyboardViewer();
    bool isKeyboardViewerOpen();

    int showGuardMs = 650;
    int hideGuardMs = 1000;
    int retryMs = 50;
    int retryLimitMs = 4000;
    int terminationPollMs = 100;
    int politeTerminateAfterMs = 1000;
    int forceTerminateAfterMs = 3000;
    int terminateWaitMs = 300;
    int kbdviewerTimeoutMs = 5000;
    int observerRetryMs = 100;

signals:
    void keyboardViewerClosed();
    void keyboardViewerTerminated();

public slots:
    void kbdviewerTimerCallback();
    void hideKeyboardViewerTimerCallback();
    void checkKeyboardViewerTerminated();
    void createObserverTimerCallback();

private:
    bool performKbdviewer();
    bool performHideKeyboardViewer();
    bool endRunningViewersFirst();
    bool inputMenuMethod();
    bool onScreenKeyboardMethod(bool show);
    bool processMethod();
    bool terminateRunningKeyboardViewers(int timeoutMs);
    void startWatchingKeyboardViewer();
    bool createKeyboardViewerObserver();
    void windowDestroyed(int generation);
    void releaseObserver();
    void startTerminationCheck();
    void stopTerminationCheck();
    void setActionGuard(int ms);
    void clearActionGuard();
    bool isActionAllowed();
    std::unique_ptr<QTimer> makeTimer(int intervalMs, void (KeyboardViewerManager::*slot)());
    static void startTimer(QTimer* timer);
    static void stopTimer(QTimer* timer);

    QRecursiveMutex theMutex;
    QElapsedTimer theClock;            // the manager's time base
    qint64 theGuardUntil = -1;         // -1: no guard
    qint64 theTerminationStart = -1;   // -1: no termination check
    std::unique_ptr<QTimer> theTerminationTimer;
    bool theTerminateSent = false;
    bool theShowInProgress = false;
    bool theObserving = false;
    int theObserverGeneration = 0;
    std::unique_ptr<QTimer> theObserverRetryTimer;
    std::unique_ptr<QTimer> theShowRetryTimer;
    QElapsedTimer theShowRetryClock;
    std::unique_ptr<QTimer> theHideRetryTimer;
    QElapsedTimer theHideRetryClock;
    bool theOpenedByManager = false;
};

// The Keyboard Viewer's application element (the current user's process "KeyboardViewer"); null
// when it does not run.
AccessibilityElement copyKeyboardViewerApplication();
