// The controller around the driver link: connecting and retrying, the one-time set-up after the
// first connection, the gesture action output and the five interface states.

#include "vorn-gestures/app/qmainwidget.h"

#include "vorn-gestures/app/widgethelpers.h"
#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/input/tuioinput.h"
#include "vorn-gestures/input/vornlink.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/mainthreadtasks.h"
#include "vorn-gestures/services/preferencecache.h"

#include <QThread>

namespace vorngestures {

namespace {
bool gestureBool(const char* name)
{
    return getGesturePreference(name, HXPrefTypeBool).toBool();
}
} // namespace

void QMainWidget::connectToVORN()
{
    HXStartVORNThreads();
    if (startupChecks().driverVersionCompatible()) {
        HXConnectToVORN();
        return;
    }
    showQuitMessageBox(tr("VORN Gestures critical error"),
                       tr("This version of VORN Gestures requires VORN %1.%2.%3 or later. Please install an updated "
                          "version of the VORN. For further assistance, contact Brellin for support.")
                           .arg(6, 2, 10, QLatin1Char('0'))
                           .arg(0, 2, 10, QLatin1Char('0'))
                           .arg(0, 4, 10, QLatin1Char('0')),
                       QMessageBox::Critical);
    removeOwnSessionLoginItem();
    leave();
}

void QMainWidget::checkVORNState()
{
    if (!HXIsConnectedToVORN()) {
        HXConnectToVORN();
        return;
    }
    if (deviceCount() == 0) {
        if (!theNoDevicesWarned) {
            theNoDevicesWarned = true;
            qWarning("Currently found no VORN devices. Will continue to check periodically until one is found.");
        }
        updateDeviceInformation();
    } else if (devicesNeedDisplayUpdate()) {
        qDebug("Detected VORN device needs to update");
        updateDeviceInformation();
    }
}

void QMainWidget::onVORNConnectionOpened()
{
    if (!HXIsConnectedToVORN())
        return;
    if (!theApplicationInitialized)
        initializeApplicationAfterVORNIsConnected();
    updateAllTouchInputOutputInterfaces();
    updateTrayIcon();
    if (theSettingsWindow)
        theSettingsWindow->setEnabled(true);
}

void QMainWidget::onVORNConnectionClosed()
{
    if (HXIsConnectedToVORN())
        return;
    updateAllTouchInputOutputInterfaces();
    updateTrayIcon();
    if (theSettingsWindow)
        theSettingsWindow->setEnabled(false);
}

void QMainWidget::initializeApplicationAfterVORNIsConnected()
{
    if (!isAPIOnly())
        initializeGestureActions();
    if (theDeinitialized)
        return;
    theTuioSettings = currentTUIOSettings();
    theApplicationInitialized = true;
    initializeTUIO();
    watchAccessibilityPermission();
}

void QMainWidget::initializeGestureActions()
{
    qDebug("Initializing gesture actions...");
    if (!startupChecks().initializeEventPosting()) {
        showQuitMessageBox(tr("VORN Gestures critical error"),
                           tr("Failed to initialize VORN gestures.  Please contact Brellin for support."),
                           QMessageBox::Critical);
        removeOwnSessionLoginItem();
        leave();
        return;
    }
    updateCursorHiding();
    updateAutoKeyboardToggle();
    updateAppTrackingIfNecessary();
    updatePressVisualizationWindow();
    theInkingActive = gestureBool("touches simulate tablet");
    theGestureActionsInitialized = true;
}

void QMainWidget::deinitializeGestureActions()
{
    qDebug("Deinitializing gesture actions...");
    updateCursorHiding();
    updateAutoKeyboardToggle();
    updateAppTrackingIfNecessary();
    updatePressVisualizationWindow();
    deinitializeEventPosting();
    theGestureActionsInitialized = false;
}

void QMainWidget::updateGestureActionsForInterface()
{
    const bool apiOnly = isAPIOnly();
    if (theGestureActionsInitialized && apiOnly)
        deinitializeGestureActions();
    else if (!theGestureActionsInitialized && !apiOnly)
        initializeGestureActions();
    else
        return;
    closeSettingsWindow();
}

bool QMainWidget::touchesEnabled()
{
    return theTouchOutputActive.load() && getBooleanPreference(QStringLiteral("touches_enabled"), true);
}

bool QMainWidget::stylusEnabled()
{
    return theTouchOutputActive.load() && getBooleanPreference(QStringLiteral("stylus_enabled"), true);
}

void QMainWidget::setUserSessionIsActive(bool active)
{
    runInMainThread([active] {
        QMainWidget* controller = QMainWidget::instance();
        controller->theUserSessionActive.store(active);
        controller->updateAllTouchInputOutputInterfaces();
    });
}

void QMainWidget::updateAllTouchInputOutputInterfaces()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, "updateAllTouchInputOutputInterfaces", Qt::QueuedConnection);
        return;
    }
    const bool connected = HXIsConnectedToVORN();
    const bool touchOutput = gestureBool("enabled");
    const bool touches = getBooleanPreference(QStringLiteral("touches_enabled"), true);
    const bool styluses = getBooleanPreference(QStringLiteral("stylus_enabled"), true);
    const bool touchInput = connected && !HXIsAnnotateActive() && theUserSessionActive.load();
    const bool testAppRunning = HXIsTestAppRunning();
    HXSetForceMouseEmulation(testAppRunning);
    const bool systemOutput = !testAppRunning;

    const bool wasTouchInput = theTouchInputActive.load();
    const bool wasTouchOutput = theTouchOutputActive.load();
    const bool wasSystemOutput = theSystemOutputActive.load();

    if (touches != theTouchesActive.load()) {
        if (touches) {
            qDebug("Touches enabled");
        } else {
            qDebug("Touches disabled");
            releaseAllTouches();
        }
    }
    if (styluses != theStylusActive.load()) {
        if (styluses) {
            qDebug("Styluses enabled");
        } else {
            qDebug("Styluses disabled");
            releaseAllStyluses();
        }
    }
    if (touchInput != wasTouchInput) {
        if (touchInput) {
            qDebug("Activating touch input interfaces...");
            if (connected)
                HXRegisterPointerEvents();
            startTUIOClient();
        } else {
            qDebug("Deactivating touch input interfaces...");
            if (theTuioInput)
                theTuioInput->dropClient();
            if (connected)
                HXUnregisterPointerEvents();
        }
    }
    if (touchOutput != wasTouchOutput)
        qDebug(touchOutput ? "Activating touch output interfaces" : "Deactivating touch output interfaces");
    if (systemOutput != wasSystemOutput)
        qDebug(systemOutput ? "Activating system output interface" : "Deactivating system output interface");

    const bool inputLost = wasTouchInput && !touchInput;
    const bool outputLost = wasTouchOutput && !touchOutput;
    if (inputLost || outputLost) {
        releaseAllStyluses();
        releaseAllTouchSources();
    }
    if ((inputLost || outputLost || (wasSystemOutput && !systemOutput)) && !isAPIOnly())
        stopTouchOutput();

    theTouchInputActive.store(touchInput);
    theTouchOutputActive.store(touchOutput);
    theSystemOutputActive.store(systemOutput);
    theTouchesActive.store(touches);
    theStylusActive.store(styluses);
}

} // namespace vorngestures
