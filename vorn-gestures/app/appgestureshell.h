#pragma once

#include "vorn-gestures/services/servicegestureshell.h"

namespace vorngestures {

// The app's shell: the services answer everything but the controller's part, which goes to
// `QMainWidget` (queued to its thread when called from elsewhere), and the pressure calibration
// dialog's.
class AppGestureShell : public ServiceGestureShell, public ShellController, public ShellPressureCalibration
{
public:
    void showSettingsWindow() override;
    void quitCleanly() override;
    void onVORNConnectionOpened() override;
    void onVORNConnectionClosed() override;
    void handleSettingsChanged() override;
    void handleConnectedDevicesChanged() override;
    void updateAllTouchInputOutputInterfaces() override;
    void initializeTUIO() override;
    void deinitializeTUIO() override;
    void loadProfileFromFile(const QString& path) override;
    void startPressVisualization(int x, int y, int ms) override;
    void cancelPressVisualization() override;
    bool touchesEnabled() override;
    bool stylusEnabled() override;
    bool isSystemOutputInterfaceActive() override;

    bool isPressureCalibrationRunning() override;
    quint8 pressureCalibrationDevice() override;
    void forwardPressureToCalibration(quint32 rawPressure) override;
};

} // namespace vorngestures
