#include "vorn-gestures/app/appgestureshell.h"

#include "vorn-gestures/app/pressurecalibrationdialog.h"
#include "vorn-gestures/app/qmainwidget.h"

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
} // namespace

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
