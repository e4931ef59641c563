#include "vorn-gestures/services/uifocusmanager.h"

#include "platform/workspace.h"
#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/output/macprimitives.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/applists.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/shell/shellcontroller.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>

namespace {
const QString kFocusChanged = QStringLiteral("AXFocusedUIElementChanged");

std::unique_ptr<QTimer> mainThreadTimer(int intervalMs, bool singleShot)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    timer->moveToThread(QCoreApplication::instance()->thread());
    return timer;
}
}

UIFocusManager& UIFocusManager::instance()
{
    static UIFocusManager manager;
    return manager;
}

UIFocusManager::UIFocusManager()
    : connectedDevices(connectedDeviceCount)
    , theQueryContext(std::make_unique<QObject>())
{
    theQueryThread.setObjectName(QStringLiteral("UIFocusQueries"));
    theQueryContext->moveToThread(&theQueryThread);
}

UIFocusManager::~UIFocusManager()
{
    stopFocusTracking();
    stopFrontmostAppTracking();
    stopQueries();
    theQueryContext.reset();
}

void UIFocusManager::stopQueries()
{
    ++theObserverGeneration;
    theQueryThread.quit();
    theQueryThread.wait();
    thePollOut = false;
}

void UIFocusManager::query(std::function<void()> work)
{
    if (!theQueryThread.isRunning())
        theQueryThread.start();
    QMetaObject::invokeMethod(theQueryContext.get(), std::move(work), Qt::QueuedConnection);
}

void UIFocusManager::answer(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

UIFocusManager::FocusReading UIFocusManager::readFocus(const AccessibilityElement& element,
                                                       const AccessibilityElement& known)
{
    FocusReading reading{element, QString()};
    if (element.isNull() || element == known)
        return reading;
    QVariant role;
    if (Accessibility::instance().copyAttributeValue(element, QStringLiteral("AXRole"), &role) == Accessibility::Success
        && role.userType() == QMetaType::QString)
        reading.role = role.toString();
    return reading;
}

void UIFocusManager::enableAutoKeyboardToggle()
{
    theAutoKeyboard = true;
    startFrontmostAppTracking();
    startFocusTracking();
}

void UIFocusManager::disableAutoKeyboardToggle()
{
    theAutoKeyboard = false;
    if (theAppTracking)
        startFrontmostAppTracking();
    else
        stopFrontmostAppTracking();
    stopFocusTracking();
}

void UIFocusManager::enableAppTracking()
{
    theAppTracking = true;
    startFrontmostAppTracking();
    if (theAutoKeyboard)
        startFocusTracking();
    else
        stopFocusTracking();
}

void UIFocusManager::disableAppTracking()
{
    theAppTracking = false;
    if (theAutoKeyboard) {
        startFrontmostAppTracking();
        startFocusTracking();
    } else {
        stopFrontmostAppTracking();
        stopFocusTracking();
    }
}

QString UIFocusManager::frontmostBundleIdentifier() const
{
    if (!theAppTracking)
        return QString();
    QMutexLocker lock(&theFrontmostMutex);
    return theFrontmostBundle;
}

qint64 UIFocusManager::frontmostProcessId() const
{
    if (!theAppTracking)
        return 0;
    QMutexLocker lock(&theFrontmostMutex);
    return theFrontmostPid;
}

void UIFocusManager::startFrontmostAppTracking()
{
    if (theActivationObserver != 0)
        return;
    qDebug() << "Starting tracking of frontmost application";
    theActivationObserver = Workspace::addActivationObserver(
        [this](const RunningApplication& application) { frontmostApplicationActivated(application); });
    RunningApplication front;
    for (const RunningApplication& application : Workspace::instance().runningApplications()) {
        if (application.active) {
            front = application;
            break;
        }
    }
    QMutexLocker lock(&theFrontmostMutex);
    theFrontmostBundle = front.pid != 0 ? front.bundleIdentifier : QString();
    theFrontmostPid = front.pid;
}

void UIFocusManager::stopFrontmostAppTracking()
{
    if (theActivationObserver == 0)
        return;
    qDebug() << "Stopping tracking of frontmost application";
    Workspace::removeActivationObserver(theActivationObserver);
    theActivationObserver = 0;
}

void UIFocusManager::frontmostApplicationActivated(const RunningApplication& application)
{
    removeFocusObserver();
    {
        QMutexLocker lock(&theFrontmostMutex);
        theFrontmostPid = application.pid;
        if (application.pid == 0) {
            theFrontmostBundle = QString();
            return;
        }
    }
    if (theAutoKeyboard)
        observeFocusInApplication(application.pid);
    {
        QMutexLocker lock(&theFrontmostMutex);
        theFrontmostBundle = application.bundleIdentifier;
    }
    reloadAllTouchSourceSettings();
    ShellController::instance().updateAllTouchInputOutputInterfaces();
}

void UIFocusManager::observeFocusInApplication(qint64 pid)
{
    const int generation = ++theObserverGeneration;
    query([this, pid, generation] {
        if (generation != theObserverGeneration)
            return;
        const AccessibilityElement application = Accessibility::instance().applicationElement(pid);
        if (application.isNull()) {
            qWarning() << "Warning: AXUIElementCreateApplication failed for pid:" << pid;
            return;
        }
        const int added = watchFocus(pid, application, generation);
        if (added != Accessibility::Success) {
            qWarning().nospace() << "Warning: AXObserverAddNotification failed in UIFocusManager. error = " << added
                                 << ", pid = " << pid;
            return;
        }
        const FocusReading focused =
            readFocus(elementAttribute(application, QStringLiteral("AXFocusedUIElement")), AccessibilityElement());
        answer([this, pid, application, generation, focused] {
            if (generation != theObserverGeneration)
                return;
            theObservedPid = pid;
            theObservedApplication = application;
            focusedUIElementChanged(focused);
        });
    });
}

// On the query thread.
int UIFocusManager::watchFocus(qint64 pid, const AccessibilityElement& application, int generation)
{
    // One notice per observation: each notice observes the next, until the observer is removed.
    return Accessibility::instance().addNotificationObserver(pid, application, kFocusChanged, this,
                                                             [this, pid, application, generation] {
        focusNoticed(pid, application, generation);
    });
}

void UIFocusManager::focusNoticed(qint64 pid, const AccessibilityElement& application, int generation)
{
    if (generation != theObserverGeneration)
        return;
    const AccessibilityElement known = theFocusedElement;
    query([this, pid, application, generation, known] {
        if (generation != theObserverGeneration)
            return;
        watchFocus(pid, application, generation);
        const FocusReading focused = readFocus(elementAttribute(application, QStringLiteral("AXFocusedUIElement")), known);
        answer([this, generation, focused] {
            if (generation == theObserverGeneration)
                focusedUIElementChanged(focused);
        });
    });
}

void UIFocusManager::removeFocusObserver()
{
    ++theObserverGeneration;
    theObservedPid = 0;
    theObservedApplication = AccessibilityElement();
    theFocusedElement = AccessibilityElement();
    thePollAgain = false;
}

void UIFocusManager::startFocusTracking()
{
    if (thePollTimer && thePollTimer->isActive())
        return;
    qDebug() << "Starting tracking of focused UI element";
    thePollTimer = mainThreadTimer(pollMs, false);
    connect(thePollTimer.get(), &QTimer::timeout, this, &UIFocusManager::pollFocusedUIElement);
    QMetaObject::invokeMethod(thePollTimer.get(), "start");
}

void UIFocusManager::stopFocusTracking()
{
    if (thePollTimer) {
        qDebug() << "Stopping tracking of focused UI element";
        thePollTimer->stop();
        thePollTimer.reset();
    }
    removeFocusObserver();
}

void UIFocusManager::pollFocusedUIElement()
{
    if (thePollOut) {
        thePollAgain = true;
        return;
    }
    thePollOut = true;
    const int generation = theObserverGeneration;
    const AccessibilityElement known = theFocusedElement;
    query([this, generation, known] {
        const FocusReading focused = generation == theObserverGeneration ? readFocus(copyFocusedUIElement(), known)
                                                                         : FocusReading();
        answer([this, generation, focused] { pollAnswered(generation, focused); });
    });
}

void UIFocusManager::pollAnswered(int generation, const FocusReading& focused)
{
    thePollOut = false;
    if (generation != theObserverGeneration)
        return;
    focusedUIElementChanged(focused);
    if (thePollAgain) {
        thePollAgain = false;
        pollFocusedUIElement();
    }
}

void UIFocusManager::focusedUIElementChanged(const FocusReading& focused)
{
    if (focused.element.isNull() || focused.element == theFocusedElement || focused.role.isEmpty())
        return;
    const QString& text = focused.role;
    if (text == QLatin1String("AXMenu") || text == QLatin1String("AXMenuBar") || text == QLatin1String("AXMenuItem"))
        return;
    theFocusedElement = focused.element;
    theDebounceTimer = mainThreadTimer(debounceMs, true);
    connect(theDebounceTimer.get(), &QTimer::timeout, this, &UIFocusManager::handleNewFocusedUIElement);
    theDebounceTimer->start();
}

void UIFocusManager::handleNewFocusedUIElement()
{
    // Deleted later: this runs from the timer's own signal.
    if (theDebounceTimer)
        theDebounceTimer.release()->deleteLater();
    if (theFocusedElement.isNull()) {
        qWarning() << "Error: focusedUIElement is NULL in handleNewFocusedUIElement";
        return;
    }
    const AccessibilityElement element = theFocusedElement;
    const int generation = theObserverGeneration;
    const bool secureOnly = getGesturePreference("only toggle keyboard for secure", HXPrefTypeBool).toBool();
    query([this, element, generation, secureOnly] {
        if (generation != theObserverGeneration)
            return;
        QVariant role;
        if (Accessibility::instance().copyAttributeValue(element, QStringLiteral("AXRole"), &role)
                != Accessibility::Success
            || role.userType() != QMetaType::QString)
            return;
        const bool textField =
            role.toString() == QLatin1String("AXTextField") || role.toString() == QLatin1String("AXTextArea");
        const bool secure =
            textField && textAttribute(element, QStringLiteral("AXSubrole")) == QLatin1String("AXSecureTextField");
        const bool wanted = secureOnly ? secure : textField;
        answer([this, element, generation, wanted] {
            // A later focus decides for itself.
            if (generation != theObserverGeneration || element != theFocusedElement)
                return;
            if (wanted && connectedDevices() > 0)
                MacPrimitives::instance().openOnScreenKeyboard();
            else
                MacPrimitives::instance().closeOnScreenKeyboard();
        });
    });
}

bool UIFocusManager::frontmostIsIn(const char* listName) const
{
    if (!theAppTracking)
        return false;
    const QString bundle = frontmostBundleIdentifier();
    return !bundle.isEmpty() && getAppListPreference(listName).contains(bundle);
}

bool UIFocusManager::isPaintingAppFrontmost() const
{
    return frontmostIsIn("painting apps");
}

bool UIFocusManager::isWebBrowserFrontmost() const
{
    return frontmostIsIn("web browsers");
}

bool UIFocusManager::screenPositionInWebBrowser(const Vector2D& position) const
{
    if (!isAccessibilityEnabled()) {
        qDebug() << "Cannot use web browser mode without permission to use Accessibility features";
        return false;
    }
    if (!isWebBrowserFrontmost())
        return false;
    if (frontmostBundleIdentifier().toLower() == QLatin1String("com.apple.maps"))
        return screenPositionInMapsContent(position);
    const QPoint point = position.toPoint();
    const AccessibilityElement element = copyUIElementAtScreenPosition(point.x(), point.y());
    if (element.isNull())
        return false;
    qint64 pid = 0;
    if (Accessibility::instance().elementPid(element, &pid) != Accessibility::Success)
        return false;
    QString bundle;
    for (const RunningApplication& application : Workspace::instance().runningApplications()) {
        if (application.pid == pid)
            bundle = application.bundleIdentifier;
    }
    if (bundle.isEmpty() || !getAppListPreference("web browsers").contains(bundle))
        return false;
    if (uiElementHasAncestorWithRole(element, QStringLiteral("AXScrollArea")))
        return true;
    const AccessibilityElement window = copyUIElementWindow(element);
    if (window.isNull())
        return false;
    const QList<AccessibilityElement> children = copyUIElementChildren(window);
    if (children.size() > 3)
        return false;
    for (const AccessibilityElement& child : children) {
        if (uiElementRole(child) != QLatin1String("AXButton"))
            return false;
    }
    QRectF frame;
    const double top = getUIElementFrame(window, frame) ? int(frame.y()) : 0;
    return position.y - top > 40.0;
}

bool UIFocusManager::screenPositionInMapsContent(const Vector2D& position) const
{
    const QPoint point = position.toPoint();
    const AccessibilityElement element = copyUIElementAtScreenPosition(point.x(), point.y());
    if (!element.isNull())
        return uiElementRole(element) == QLatin1String("AXImage")
               && uiElementRole(copyUIElementParent(element)) == QLatin1String("AXWindow");
    return frontmostProcessId() == windowOwnerPidAtPosition(point.x(), point.y());
}

void enableAutoKeyboardToggle() { UIFocusManager::instance().enableAutoKeyboardToggle(); }
void disableAutoKeyboardToggle() { UIFocusManager::instance().disableAutoKeyboardToggle(); }
void enableAppTracking() { UIFocusManager::instance().enableAppTracking(); }
void disableAppTracking() { UIFocusManager::instance().disableAppTracking(); }
void stopUIFocusQueries() { UIFocusManager::instance().stopQueries(); }
QString frontmostBundleIdentifier() { return UIFocusManager::instance().frontmostBundleIdentifier(); }
qint64 frontmostProcessId() { return UIFocusManager::instance().frontmostProcessId(); }
bool isPaintingAppFrontmost() { return UIFocusManager::instance().isPaintingAppFrontmost(); }
bool isWebBrowserFrontmost() { return UIFocusManager::instance().isWebBrowserFrontmost(); }
bool screenPositionInWebBrowser(const Vector2D& position)
{
    return UIFocusManager::instance().screenPositionInWebBrowser(position);
}
