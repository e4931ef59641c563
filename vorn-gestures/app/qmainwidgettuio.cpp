// The controller's TUIO input and its answer to every settings change.

#include "vorn-gestures/app/qmainwidget.h"

#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/monitorsetup.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/input/tuioinput.h"
#include "vorn-gestures/input/vornlink.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "vorn-gestures/services/applists.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/systemhelpers.h"
#include "vorn-gestures/services/uifocusmanager.h"
#include "vorn-gestures/shell/shellcursor.h"

#include <QDebug>

namespace vorngestures {

namespace {
QVariant gesture(const char* name, HXPrefType type)
{
    return getGesturePreference(name, type);
}
} // namespace

QVariantMap QMainWidget::currentTUIOSettings()
{
    QVariantMap settings;
    settings.insert(QStringLiteral("receive touches from tuio"), gesture("receive touches from tuio", HXPrefTypeBool));
    settings.insert(QStringLiteral("tuio client port"), gesture("tuio client port", HXPrefTypeInt));
    const QVariant display = gesture("tuio display", HXPrefTypeInt);
    settings.insert(QStringLiteral("tuio display"), display);
    settings.insert(QStringLiteral("resend tuio touches"), gesture("resend tuio touches", HXPrefTypeBool));
    settings.insert(QStringLiteral("tuio server host"), gesture("tuio server host", HXPrefTypeString));
    settings.insert(QStringLiteral("tuio server port"), gesture("tuio server port", HXPrefTypeInt));
    settings.insert(QStringLiteral("displayRect"), parseMonitorSetupMetrics(display.toInt()));
    return settings;
}

void QMainWidget::initializeTUIO()
{
    if (!theTuioInput)
        theTuioInput = std::make_unique<TuioInput>();
    theTuioInput->start();
}

void QMainWidget::startTUIOClient()
{
    if (!theTuioInput)
        return;
    theTuioInput->startClient();
    if (gesture("receive touches from tuio", HXPrefTypeBool).toBool())
        enableAccessibilityOnceAfterInstallation();
}

void QMainWidget::deinitializeTUIO()
{
    if (theTuioInput)
        theTuioInput->stop();
}

void QMainWidget::TUIOTimerFire()
{
    if (theTuioInput)
        theTuioInput->timerFire();
}

void QMainWidget::applyInkingRule()
{
    const bool wanted = gesture("touches simulate tablet", HXPrefTypeBool).toBool() || anyDeviceSupportsPressure();
    if (wanted == theInkingActive)
        return;
    if (wanted)
        installInkingPrefPane();
    else
        removeInkingPrefPane();
    theInkingActive = wanted;
}

void QMainWidget::handleSettingsChanged()
{
    const QVariantMap snapshot = currentTUIOSettings();
    if (snapshot != theTuioSettings) {
        deinitializeTUIO();
        initializeTUIO();
        theTuioSettings = snapshot;
    }
    reloadAllTouchSourceSettings();
    if (!isAPIOnly()) {
        applyInkingRule();
        updateAutoKeyboardToggle();
        updateAppTrackingIfNecessary();
        updateCursorHiding();
    }
    updatePressVisualizationWindow();
    updateTrayIcon();
    updateAllTouchInputOutputInterfaces();
    updateGestureActionsForInterface();
    handleAccessibilityDialogSignal();
    if (theSettingsWindow)
        theSettingsWindow->refreshSettings();
}

void QMainWidget::updateAutoKeyboardToggle()
{
    if (!HXIsConnectedToVORN())
        return;
    if (!isAPIOnly() && gesture("auto toggle keyboard", HXPrefTypeBool).toBool())
        enableAutoKeyboardToggle();
    else
        disableAutoKeyboardToggle();
}

void QMainWidget::updateAppTrackingIfNecessary()
{
    if (HXIsConnectedToVORN() && !isAPIOnly() && hasAppListEntries())
        enableAppTracking();
    else
        disableAppTracking();
}

void updateCursorHiding()
{
    const bool hiding = HXIsConnectedToVORN() && !isAPIOnly()
                        && getGesturePreference("hide cursor during touches", HXPrefTypeBool).toBool();
    if (!hiding)
        ShellCursor::instance().showCursor();
}

void QMainWidget::handleConnectedDevicesChanged()
{
    enableAccessibilityOnceAfterInstallation();
}

void QMainWidget::desktopSizeChanged(int screen)
{
    qWarning() << "Detected resolution change on screen:" << screen;
}

} // namespace vorngestures
