#include "vorn-gestures/services/keyboardviewermanager.h"

#include "platform/commandrunner.h"
#include "platform/inputsources.h"
#include "platform/onscreenkeyboard.h"
#include "platform/workspace.h"
#include "vorn-gestures/services/mainthreadtasks.h"
#include "vorn-gestures/services/processlookup.h"
#include "vorn-gestures/services/systemhelpers.h"
#include "vorn-gestures/shell/uielementhelpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <atomic>

namespace {
const QString kBundle = QStringLiteral("com.apple.KeyboardViewer");
const QString kApplicationPath = QStringLiteral("/System/Library/Input Methods/KeyboardViewer.app");

std::atomic<bool> theInstanceHandedOut{false};

QList<RunningApplication> runningViewers()
{
    return Workspace::instance().runningApplications(kBundle);
}

void terminateAll(bool force)
{
    for (const RunningApplication& viewer : runningViewers())
        Workspace::instance().terminateApplication(viewer.pid, force);
}

// The viewer's window: element 0 of its application's AXWindows; null when none.
AccessibilityElement copyKeyboardViewerWindow()
{
    const AccessibilityElement application = copyKeyboardViewerApplication();
    if (application.isNull())
        return AccessibilityElement();
    QVariant windows;
    if (Accessibility::instance().copyAttributeValue(application, QStringLiteral("AXWindows"), &windows)
        != Accessibility::Success)
        return AccessibilityElement();
    const QList<AccessibilityElement> list = windows.value<QList<AccessibilityElement>>();
    if (list.isEmpty())
        return AccessibilityElement();
    if (list.first().isNull())
        qWarning() << "Error: Couldn't get Keyboard Viewer window at index 0";
    return list.first();
}
}

AccessibilityElement copyKeyboardViewerApplication()
{
    const qint64 pid = findProcessByNameForCurrentUser(QStringLiteral("KeyboardViewer"));
    return pid < 0 ? AccessibilityElement() : Accessibility::instance().applicationElement(pid);
}

KeyboardViewerManager& KeyboardViewerManager::instance()
{
    static KeyboardViewerManager* manager = [] {
        auto* made = new KeyboardViewerManager;
        theInstanceHandedOut = true;
        return made;
    }();
    return *manager;
}

KeyboardViewerManager::KeyboardViewerManager()
{
    if (theInstanceHandedOut)
        qWarning() << "Error: creating more than one instance of singleton class KeyboardViewerManager";
    theClock.start();
}

KeyboardViewerManager::~KeyboardViewerManager() = default;

std::unique_ptr<QTimer> KeyboardViewerManager::makeTimer(int intervalMs, void (KeyboardViewerManager::*slot)())
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    timer->moveToThread(QCoreApplication::instance()->thread());
    connect(timer.get(), &QTimer::timeout, this, slot);
    return timer;
}

void KeyboardViewerManager::startTimer(QTimer* timer)
{
    if (timer)
        QMetaObject::invokeMethod(timer, "start");
}

void KeyboardViewerManager::stopTimer(QTimer* timer)
{
    if (timer)
        QMetaObject::invokeMethod(timer, "stop");
}

bool KeyboardViewerManager::displayKeyboardViewer()
{
    stopTimer(theShowRetryTimer.get());
    const bool result = performKbdviewer();
    if (!result) {
        if (!theShowRetryTimer)
            theShowRetryTimer = makeTimer(retryMs, &KeyboardViewerManager::kbdviewerTimerCallback);
        theShowRetryClock.start();
        startTimer(theShowRetryTimer.get());
    }
    return result;
}

bool KeyboardViewerManager::dismissKeyboardViewer()
{
    stopTimer(theShowRetryTimer.get());
    stopTimer(theHideRetryTimer.get());
    const bool result = performHideKeyboardViewer();
    if (!result) {
        if (!theHideRetryTimer)
            theHideRetryTimer = makeTimer(retryMs, &KeyboardViewerManager::hideKeyboardViewerTimerCallback);
        theHideRetryClock.start();
        startTimer(theHideRetryTimer.get());
    }
    return result;
}

bool KeyboardViewerManager::isKeyboardViewerOpen()
{
    OnScreenKeyboard& keyboard = OnScreenKeyboard::instance();
    if (keyboard.isAvailable())
        return keyboard.isVisible();
    return !copyKeyboardViewerWindow().isNull();
}

void KeyboardViewerManager::setActionGuard(int ms)
{
    QMutexLocker lock(&theMutex);
    theGuardUntil = theClock.elapsed() + ms;
    theShowInProgress = false;
}

void KeyboardViewerManager::clearActionGuard()
{
    QMutexLocker lock(&theMutex);
    theShowInProgress = false;
    theGuardUntil = -1;
}

bool KeyboardViewerManager::isActionAllowed()
{
    QMutexLocker lock(&theMutex);
    if (theShowInProgress)
        return false;
    return theGuardUntil < 0 || theClock.elapsed() >= theGuardUntil;
}

bool KeyboardViewerManager::performKbdviewer()
{
    if (!isActionAllowed())
        return false;
    {
        QMutexLocker lock(&theMutex);
        if (theTerminationTimer && theTerminationTimer->isActive())
            return false;
    }
    if (isKeyboardViewerOpen())
        return true;
    {
        QMutexLocker lock(&theMutex);
        theShowInProgress = true;
    }
    if (OnScreenKeyboard::instance().isAvailable()) {
        executeInSeparateThread([this] { onScreenKeyboardMethod(true); });
        return true;
    }
    const bool inputMenu = !InputSources::instance().enabledSources(QString::fromLatin1(InputSources::kKeyboardViewer)).isEmpty();
    qDebug() << (inputMenu ? "NB: Using input menu method to toggle Keyboard Viewer"
                           : "NB: Using process method to toggle Keyboard Viewer");
    executeInSeparateThread([this, inputMenu] {
        if (!(inputMenu ? inputMenuMethod() : processMethod()))
            clearActionGuard();
    });
    return true;
}

bool KeyboardViewerManager::onScreenKeyboardMethod(bool show)
{
    // Shown and hidden by name, never toggled: a second show keeps it open.
    OnScreenKeyboard& keyboard = OnScreenKeyboard::instance();
    if (!(show ? keyboard.show() : keyboard.hide())) {
        qWarning() << "Error: the on-screen keyboard did not answer";
        clearActionGuard();
        return false;
    }
    setActionGuard(show ? showGuardMs : hideGuardMs);
    return true;
}

bool KeyboardViewerManager::endRunningViewersFirst()
{
    if (terminateRunningKeyboardViewers(terminateWaitMs))
        return true;
    qWarning() << "Error: Cannot invoke Keyboard Viewer. Couldn't terminate existing Keyboard Viewer process.";
    clearActionGuard();
    return false;
}

bool KeyboardViewerManager::inputMenuMethod()
{
    if (!endRunningViewersFirst())
        return false;
    const QString path = applicationResourcePath(QStringLiteral("kbdviewer"));
    const QFileInfo info(path);
    if (!info.exists()) {
        qWarning() << "Error: kbdviewer does not exist";
        return false;
    }
    if (!info.isExecutable()) {
        qWarning() << "Error: kbdviewer is not executable";
        return false;
    }
    // A helper still running at the time limit is ended by the runner.
    const CommandResult result = CommandRunner::instance().run(path, QStringList(), kbdviewerTimeoutMs);
    if (result.outcome == CommandResult::TimedOut) {
        qWarning() << "Error: kbdviewer failed to finish in a timely manner";
        qWarning() << "QProcess error:" << int(QProcess::Timedout);
        return false;
    }
    if (!result.succeeded()) {
        const QProcess::ProcessError error = result.outcome == CommandResult::NotStarted ? QProcess::FailedToStart
                                             : result.outcome == CommandResult::Crashed  ? QProcess::Crashed
                                                                                         : QProcess::UnknownError;
        qWarning() << "Error: kbdviewer failed. Exit code:" << result.exitCode;
        qWarning() << "QProcess error:" << int(error);
        return false;
    }
    setActionGuard(showGuardMs);
    startWatchingKeyboardViewer();
    return true;
}

bool KeyboardViewerManager::processMethod()
{
    if (!endRunningViewersFirst())
        return false;
    if (!Workspace::instance().launchApplication(kApplicationPath)) {
        qWarning() << "Error: Failed to launch KeyboardViewer.app";
        return false;
    }
    setActionGuard(showGuardMs);
    startWatchingKeyboardViewer();
    return true;
}

bool KeyboardViewerManager::terminateRunningKeyboardViewers(int timeoutMs)
{
    stopTerminationCheck();
    {
        QMutexLocker lock(&theMutex);
        releaseObserver();
    }
    emit keyboardViewerTerminated();
    if (runningViewers().isEmpty())
        return true;
    terminateAll(true);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (runningViewers().isEmpty())
            return true;
        QThread::msleep(20);
    }
    return false;
}

void KeyboardViewerManager::releaseObserver()
{
    QMutexLocker lock(&theMutex);
    theObserving = false;
    ++theObserverGeneration;
    stopTimer(theObserverRetryTimer.get());
}

void KeyboardViewerManager::startWatchingKeyboardViewer()
{
    QMutexLocker lock(&theMutex);
    releaseObserver();
    theOpenedByManager = true;
    if (!createKeyboardViewerObserver()) {
        if (!theObserverRetryTimer)
            theObserverRetryTimer = makeTimer(observerRetryMs, &KeyboardViewerManager::createObserverTimerCallback);
        startTimer(theObserverRetryTimer.get());
    }
}

void KeyboardViewerManager::createObserverTimerCallback()
{
    QMutexLocker lock(&theMutex);
    if (createKeyboardViewerObserver())
        stopTimer(theObserverRetryTimer.get());
}

bool KeyboardViewerManager::createKeyboardViewerObserver()
{
    QMutexLocker lock(&theMutex);
    if (theObserving)
        return true;
    const QList<RunningApplication> running = runningViewers();
    if (running.isEmpty())
        return false;
    const AccessibilityElement window = copyKeyboardViewerWindow();
    if (window.isNull())
        return false;
    const int generation = theObserverGeneration;
    const int added = Accessibility::instance().addNotificationObserver(
        running.first().pid, window, QStringLiteral("AXUIElementDestroyed"), this,
        [this, generation] { windowDestroyed(generation); });
    if (added != Accessibility::Success) {
        qWarning() << "Error: failed to add kAXUIElementDestroyedNotification to observer for Keyboard Viewer";
        return false;
    }
    theObserving = true;
    return true;
}

void KeyboardViewerManager::windowDestroyed(int generation)
{
    {
        QMutexLocker lock(&theMutex);
        if (generation != theObserverGeneration)
            return; // an observer released meanwhile
        releaseObserver();
        if (theOpenedByManager) {
            startTerminationCheck();
            theOpenedByManager = false;
        }
    }
    emit keyboardViewerClosed();
}

bool KeyboardViewerManager::performHideKeyboardViewer()
{
    if (!isActionAllowed())
        return false;
    {
        QMutexLocker lock(&theMutex);
        if (theTerminationTimer && theTerminationTimer->isActive())
            return true;
        releaseObserver();
    }
    if (OnScreenKeyboard::instance().isAvailable()) {
        if (!isKeyboardViewerOpen())
            return true;
        qDebug() << "Hiding keyboard viewer";
        {
            QMutexLocker lock(&theMutex);
            theShowInProgress = true;
        }
        executeInSeparateThread([this] { onScreenKeyboardMethod(false); });
        return true;
    }
    if (runningViewers().isEmpty())
        return true;
    qDebug() << "Hiding keyboard viewer";
    const AccessibilityElement window = copyKeyboardViewerWindow();
    if (!window.isNull()) {
        int error = Accessibility::Success;
        const AccessibilityElement button = elementAttribute(window, QStringLiteral("AXCloseButton"), &error);
        if (button.isNull()) {
            qWarning() << "Error: Couldn't get close button property of Keyboard Viewer window, error code:"
                       << (error == Accessibility::Success ? 0 : error);
            return false;
        }
        const int pressed = Accessibility::instance().performAction(button, QStringLiteral("AXPress"));
        if (pressed != Accessibility::Success)
            qWarning() << "Error: clicking close button on Keyboard Viewer failed, error code:" << pressed;
    }
    setActionGuard(hideGuardMs);
    startTerminationCheck();
    return true;
}

void KeyboardViewerManager::kbdviewerTimerCallback()
{
    if (performKbdviewer() || !theShowRetryClock.isValid() || theShowRetryClock.elapsed() >= retryLimitMs)
        stopTimer(theShowRetryTimer.get());
}

void KeyboardViewerManager::hideKeyboardViewerTimerCallback()
{
    if (performHideKeyboardViewer()) {
        stopTimer(theHideRetryTimer.get());
        return;
    }
    if (theHideRetryClock.isValid() && theHideRetryClock.elapsed() < retryLimitMs)
        return;
    startTerminationCheck();
    stopTimer(theHideRetryTimer.get());
}

void KeyboardViewerManager::startTerminationCheck()
{
    QMutexLocker lock(&theMutex);
    releaseObserver();
    if (theTerminationTimer)
        theTerminationTimer.release()->deleteLater();
    theTerminateSent = false;
    theTerminationStart = theClock.elapsed();
    theTerminationTimer = makeTimer(terminationPollMs, &KeyboardViewerManager::checkKeyboardViewerTerminated);
    // Started here so that isActive() holds at once; the timer lives in the application's thread.
    if (QThread::currentThread() == theTerminationTimer->thread())
        theTerminationTimer->start();
    else
        startTimer(theTerminationTimer.get());
}

void KeyboardViewerManager::stopTerminationCheck()
{
    QMutexLocker lock(&theMutex);
    if (theTerminationTimer) {
        stopTimer(theTerminationTimer.get());
        theTerminationTimer.release()->deleteLater();
    }
    theTerminationStart = -1;
}

void KeyboardViewerManager::checkKeyboardViewerTerminated()
{
    QMutexLocker lock(&theMutex);
    if (runningViewers().isEmpty()) {
        stopTerminationCheck();
        emit keyboardViewerTerminated();
        return;
    }
    const qint64 elapsed = theClock.elapsed() - theTerminationStart;
    if (elapsed >= politeTerminateAfterMs && !theTerminateSent) {
        terminateAll(false);
        theTerminateSent = true;
    }
    if (elapsed >= forceTerminateAfterMs && theTerminateSent) {
        terminateAll(true);
        stopTerminationCheck();
        emit keyboardViewerTerminated();
    }
    releaseObserver();
}
