#include "vorn-gestures/app/appgestureshell.h"

#include "vorn-gestures/app/pressurecalibrationdialog.h"
#include "vorn-gestures/app/qmainwidget.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/applists.h"
#include "vorn-gestures/services/gesturedata.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/mainthreadtasks.h"
#include "vorn-gestures/services/preferencecache.h"
#include "vorn-gestures/services/swipeoverride.h"
#include "vorn-gestures/services/systemhelpers.h"
#include "vorn-gestures/services/uifocusmanager.h"

#include "platform/cursorcontrol.h"

#include <QtDebug>

namespace vorngestures {

namespace {
QMainWidget* controller()
{
    return QMainWidget::instance();
}

// The controller's slots run in its thread: from any other the call is queued there.
void queueToController(const char* slot)
{
    QMetaObject::invokeMethod(controller(), slot, Qt::AutoConnection);
}

void unavailable(const char* what)
{
    qDebug("%s: not available on this host", what);
}
} // namespace

QVariant AppGestureShell::getGesturePreference(const char* name, HXPrefType type)
{
    return ::getGesturePreference(name, type);
}

bool AppGestureShell::getBooleanPreference(const QString& key, bool defaultValue)
{
    return ::getBooleanPreference(key, defaultValue);
}

int AppGestureShell::getIntegerPreference(const QString& key, int defaultValue)
{
    return ::getIntegerPreference(key, defaultValue);
}

QString AppGestureShell::getStringPreference(const QString& key, const QString& defaultValue)
{
    return ::getStringPreference(key, defaultValue);
}

QVariant AppGestureShell::getActionOptionPreference(const QString& gesture, const QString& option, HXPrefType type,
                                                    const QVariant& defaultValue)
{
    return ::getActionOptionPreference(gesture, option, type, defaultValue);
}

QString AppGestureShell::getGestureActionPreference(const QString& gesture)
{
    return ::getGestureActionPreference(gesture);
}

QVariant AppGestureShell::defaultRepositionCursor(const QString& action)
{
    return ::defaultRepositionCursor(action);
}

bool AppGestureShell::isAPIOnly()
{
    return ::isAPIOnly();
}

void AppGestureShell::clearCaches()
{
    ::clearCaches();
}

QString AppGestureShell::gestureDisplayName(const QString& gesture)
{
    return ::gestureDisplayName(gesture);
}

QString AppGestureShell::actionDisplayName(const QString& action)
{
    return ::actionDisplayName(action);
}

bool AppGestureShell::isPaintingAppFrontmost()
{
    return ::isPaintingAppFrontmost();
}

bool AppGestureShell::screenPositionInWebBrowser(const Vector2D& point)
{
    return ::screenPositionInWebBrowser(point);
}

OnScreenKeyboardType AppGestureShell::onScreenKeyboardType()
{
    return ::onScreenKeyboardType();
}

void AppGestureShell::showSettingsWindow()
{
    queueToController("showSettingsWindow");
}

void AppGestureShell::quitCleanly()
{
    controller()->quitCleanly();
}

void AppGestureShell::onVORNConnectionOpened()
{
    queueToController("onVORNConnectionOpened");
}

void AppGestureShell::onVORNConnectionClosed()
{
    queueToController("onVORNConnectionClosed");
}

void AppGestureShell::handleSettingsChanged()
{
    queueToController("handleSettingsChanged");
}

void AppGestureShell::handleConnectedDevicesChanged()
{
    queueToController("handleConnectedDevicesChanged");
}

void AppGestureShell::updateAllTouchInputOutputInterfaces()
{
    controller()->updateAllTouchInputOutputInterfaces();
}

void AppGestureShell::initializeTUIO()
{
    queueToController("initializeTUIO");
}

void AppGestureShell::deinitializeTUIO()
{
    queueToController("deinitializeTUIO");
}

void AppGestureShell::loadProfileFromFile(const QString& path)
{
    QMetaObject::invokeMethod(controller(), "loadProfileFromFile", Qt::AutoConnection, Q_ARG(QString, path));
}

// The recogniser's thread must not look at the overlay, which the main thread may delete: the
// whole call goes to the controller.
void AppGestureShell::startPressVisualization(int x, int y, int ms)
{
    QMetaObject::invokeMethod(controller(), "startPressVisualization", Qt::QueuedConnection, Q_ARG(int, x),
                              Q_ARG(int, y), Q_ARG(int, ms));
}

void AppGestureShell::cancelPressVisualization()
{
    QMetaObject::invokeMethod(controller(), "cancelPressVisualization", Qt::QueuedConnection);
}

bool AppGestureShell::touchesEnabled()
{
    return controller()->touchesEnabled();
}

bool AppGestureShell::stylusEnabled()
{
    return controller()->stylusEnabled();
}

bool AppGestureShell::isSystemOutputInterfaceActive()
{
    return controller()->isSystemOutputInterfaceActive();
}

void AppGestureShell::runInMainThread(std::function<void()> work)
{
    ::runInMainThread(std::move(work));
}

int AppGestureShell::getOSXMinorVersionNumber()
{
    return ::getOSXMinorVersionNumber();
}

qint64 AppGestureShell::currentProcessId()
{
    return ::currentProcessId();
}

double AppGestureShell::getDoubleClickTime()
{
    return ::getDoubleClickTime();
}

void AppGestureShell::startMouseTrackingThread()
{
    unavailable("Mouse tracking thread");
}

void AppGestureShell::stopMouseTrackingThread()
{
}

void AppGestureShell::startEventFilteringWorker()
{
    unavailable("Keystroke event filter");
}

void AppGestureShell::stopEventFilteringWorker()
{
}

void AppGestureShell::hideCursor()
{
    theCursorHidden.store(CursorControl::instance().hide());
}

bool AppGestureShell::isCursorHidden()
{
    return theCursorHidden.load();
}

void AppGestureShell::showCursor()
{
    CursorControl::instance().show();
    theCursorHidden.store(false);
}

void AppGestureShell::startShowingCursorOnMouseMovement()
{
    CursorControl::instance().showOnMouseMovement();
}

bool AppGestureShell::isAccessibilityEnabled()
{
    return ::isAccessibilityEnabled();
}

qint64 AppGestureShell::pidForBundleIdentifier(const QString& bundleId)
{
    return ::pidForBundleIdentifier(bundleId);
}

void AppGestureShell::sendQuitAppleEvent(qint64 pid)
{
    ::sendQuitAppleEvent(pid);
}

void AppGestureShell::InvokeNotificationCenter(std::function<void()>)
{
    unavailable("Notification Center");
}

bool AppGestureShell::activateWindowUnderScreenPosition(int x, int y, std::function<void()> done)
{
    return ::activateWindowUnderScreenPosition(x, y, std::move(done));
}

bool AppGestureShell::isControlKeyDown()
{
    return ::isControlKeyDown();
}

DisplayBounds AppGestureShell::displayBoundsAndPhysicalSize(int displayIndex)
{
    DisplayBounds display;
    ::displayBoundsAndPhysicalSize(display.bounds, display.physicalSize, displayIndex);
    return display;
}

KeyboardViewerTapResult AppGestureShell::handleKeyboardViewerTap(const QPoint&)
{
    return 0;
}

bool AppGestureShell::isKeyboardViewerOpen()
{
    return false;
}

void AppGestureShell::displayKeyboardViewer()
{
    unavailable("Keyboard Viewer");
}

void AppGestureShell::dismissKeyboardViewer()
{
}

bool AppGestureShell::isKeyUpVisible()
{
    return false;
}

void AppGestureShell::showKeyUp()
{
    unavailable("KeyUp");
}

void AppGestureShell::hideKeyUp()
{
}

bool AppGestureShell::isAccessibilityKeyboardEnabled()
{
    return false;
}

void AppGestureShell::showAccessibilityKeyboard()
{
    unavailable("Accessibility Keyboard");
}

void AppGestureShell::hideAccessibilityKeyboard()
{
}

void AppGestureShell::installInkingPrefPane()
{
    ::installInkingPrefPane();
}

void AppGestureShell::removeInkingPrefPane()
{
    ::removeInkingPrefPane();
}

void AppGestureShell::overrideSwipeBetweenPages()
{
    ::overrideSwipeBetweenPages();
}

void AppGestureShell::restoreSwipeBetweenPages()
{
    ::restoreSwipeBetweenPages();
}

bool AppGestureShell::isPressureCalibrationRunning()
{
    return vorngestures::isPressureCalibrationRunning();
}

quint8 AppGestureShell::pressureCalibrationDevice()
{
    return vorngestures::pressureCalibrationDevice();
}

void AppGestureShell::forwardPressureToCalibration(quint32 rawPressure)
{
    vorngestures::forwardPressureToCalibration(rawPressure);
}

} // namespace vorngestures
