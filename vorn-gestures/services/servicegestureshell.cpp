#include "vorn-gestures/services/servicegestureshell.h"

#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/applists.h"
#include "vorn-gestures/services/clicknearest.h"
#include "vorn-gestures/services/cursorhiding.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/keyboardviewermanager.h"
#include "vorn-gestures/services/tappablekeyboardviewermanager.h"
#include "vorn-gestures/services/keystroketap.h"
#include "vorn-gestures/services/mainthreadtasks.h"
#include "vorn-gestures/services/notificationcenterwatch.h"
#include "vorn-gestures/services/onscreenkeyboards.h"
#include "vorn-gestures/services/preferencecache.h"
#include "vorn-gestures/services/swipeoverride.h"
#include "vorn-gestures/services/systemhelpers.h"
#include "vorn-gestures/services/uifocusmanager.h"

#include <QtDebug>

// The members share their names with the services' free functions: every call names the global one.

QVariant ServiceGestureShell::getGesturePreference(const char* name, HXPrefType type)
{
    return ::getGesturePreference(name, type);
}

bool ServiceGestureShell::getBooleanPreference(const QString& key, bool defaultValue)
{
    return ::getBooleanPreference(key, defaultValue);
}

int ServiceGestureShell::getIntegerPreference(const QString& key, int defaultValue)
{
    return ::getIntegerPreference(key, defaultValue);
}

QString ServiceGestureShell::getStringPreference(const QString& key, const QString& defaultValue)
{
    return ::getStringPreference(key, defaultValue);
}

QVariant ServiceGestureShell::getActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type,
                                                        const QVariant& defaultValue)
{
    return ::getActionOptionPreference(gesture, option, type, defaultValue);
}

QString ServiceGestureShell::getGestureActionPreference(const QString& gesture)
{
    return ::getGestureActionPreference(gesture);
}

QVariant ServiceGestureShell::defaultRepositionCursor(const QString& action)
{
    return ::defaultRepositionCursor(action);
}

bool ServiceGestureShell::isAPIOnly()
{
    return ::isAPIOnly();
}

void ServiceGestureShell::clearCaches()
{
    ::clearCaches();
}

QString ServiceGestureShell::gestureDisplayName(const QString& gesture)
{
    return ::gestureDisplayName(gesture);
}

QString ServiceGestureShell::actionDisplayName(const QString& action)
{
    return ::actionDisplayName(action);
}

bool ServiceGestureShell::isPaintingAppFrontmost()
{
    return ::isPaintingAppFrontmost();
}

bool ServiceGestureShell::screenPositionInWebBrowser(const Vector2D& point)
{
    return ::screenPositionInWebBrowser(point);
}

OnScreenKeyboardType ServiceGestureShell::onScreenKeyboardType()
{
    return ::onScreenKeyboardType();
}

void ServiceGestureShell::runInMainThread(std::function<void()> work)
{
    ::runInMainThread(std::move(work));
}

int ServiceGestureShell::getOSXMinorVersionNumber()
{
    return ::getOSXMinorVersionNumber();
}

qint64 ServiceGestureShell::currentProcessId()
{
    return ::currentProcessId();
}

double ServiceGestureShell::getDoubleClickTime()
{
    return ::getDoubleClickTime();
}

void ServiceGestureShell::startMouseTrackingThread()
{
    ::startMouseTrackingThread();
}

void ServiceGestureShell::stopMouseTrackingThread()
{
    ::stopMouseTrackingThread();
}

void ServiceGestureShell::startEventFilteringWorker()
{
    ::startEventFilteringWorker();
}

void ServiceGestureShell::stopEventFilteringWorker()
{
    ::stopEventFilteringWorker();
}

void ServiceGestureShell::hideCursor()
{
    ::hideCursor();
}

bool ServiceGestureShell::isCursorHidden()
{
    return ::isCursorHidden();
}

void ServiceGestureShell::showCursor()
{
    ::showCursor();
}

void ServiceGestureShell::startShowingCursorOnMouseMovement()
{
    ::startShowingCursorOnMouseMovement();
}

bool ServiceGestureShell::rehideCursorIfVisible()
{
    return ::rehideCursorIfVisible();
}

bool ServiceGestureShell::isAccessibilityEnabled()
{
    return ::isAccessibilityEnabled();
}

qint64 ServiceGestureShell::pidForBundleIdentifier(const QString& bundleId)
{
    return ::pidForBundleIdentifier(bundleId);
}

void ServiceGestureShell::sendQuitAppleEvent(qint64 pid)
{
    ::sendQuitAppleEvent(pid);
}

void ServiceGestureShell::InvokeNotificationCenter(std::function<void()> closed)
{
    ::InvokeNotificationCenter(std::move(closed));
}

bool ServiceGestureShell::activateWindowUnderScreenPosition(int x, int y, std::function<void()> done)
{
    return ::activateWindowUnderScreenPosition(x, y, std::move(done));
}

bool ServiceGestureShell::isControlKeyDown()
{
    return ::isControlKeyDown();
}

QVariant ServiceGestureShell::defaultActionOptionValue(const QString& gesture, const QString& option)
{
    return ::defaultActionOptionValue(gesture, option);
}

bool ServiceGestureShell::isShiftKeyDown()
{
    return ::isShiftKeyDown();
}

NearestClickableElement ServiceGestureShell::findNearestClickableUIElement(const Vector2D& position, int radius)
{
    NearestClickableElement found;
    found.ok = ::findNearestClickableUIElement(position, radius, found.element, found.clickPoint, found.pointFound);
    return found;
}

bool ServiceGestureShell::isMenuHoverTarget(const AccessibilityElement& element)
{
    return ::isMenuHoverTarget(element);
}

bool ServiceGestureShell::uiElementSupportsPress(const AccessibilityElement& element)
{
    return ::uiElementSupportsPress(element);
}

DisplayBounds ServiceGestureShell::displayBoundsAndPhysicalSize(int displayIndex)
{
    DisplayBounds display;
    ::displayBoundsAndPhysicalSize(display.bounds, display.physicalSize, displayIndex);
    return display;
}

KeyboardViewerTapResult ServiceGestureShell::handleKeyboardViewerTap(const QPoint& point)
{
    return TappableKeyboardViewerManager::instance().handleTap(point);
}

bool ServiceGestureShell::isKeyboardViewerOpen()
{
    return KeyboardViewerManager::instance().isKeyboardViewerOpen();
}

void ServiceGestureShell::displayKeyboardViewer()
{
    KeyboardViewerManager::instance().displayKeyboardViewer();
}

void ServiceGestureShell::dismissKeyboardViewer()
{
    KeyboardViewerManager::instance().dismissKeyboardViewer();
}

bool ServiceGestureShell::isKeyUpVisible()
{
    return ::isKeyUpVisible();
}

void ServiceGestureShell::showKeyUp()
{
    ::showKeyUp();
}

void ServiceGestureShell::hideKeyUp()
{
    ::hideKeyUp();
}

bool ServiceGestureShell::isAccessibilityKeyboardEnabled()
{
    return ::isAccessibilityKeyboardEnabled();
}

void ServiceGestureShell::showAccessibilityKeyboard()
{
    ::showAccessibilityKeyboard();
}

void ServiceGestureShell::hideAccessibilityKeyboard()
{
    ::hideAccessibilityKeyboard();
}

void ServiceGestureShell::installInkingPrefPane()
{
    ::installInkingPrefPane();
}

void ServiceGestureShell::removeInkingPrefPane()
{
    ::removeInkingPrefPane();
}

void ServiceGestureShell::overrideSwipeBetweenPages()
{
    ::overrideSwipeBetweenPages();
}

void ServiceGestureShell::restoreSwipeBetweenPages()
{
    ::restoreSwipeBetweenPages();
}
