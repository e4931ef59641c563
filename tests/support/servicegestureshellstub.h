#pragma once

// The gestures app's shell over its services, with the controller's part (windows, the driver
// connection's handlers, the pressure calibration) answered by nothing: for tests of the services
// behind the shell.

#include "vorn-gestures/services/servicegestureshell.h"

class ServiceGestureShellStub : public ServiceGestureShell
{
public:
    void showSettingsWindow() override {}
    void quitCleanly() override {}
    void onVORNConnectionOpened() override {}
    void onVORNConnectionClosed() override {}
    void handleSettingsChanged() override {}
    void handleConnectedDevicesChanged() override {}
    void updateAllTouchInputOutputInterfaces() override {}
    void initializeTUIO() override {}
    void deinitializeTUIO() override {}
    void loadProfileFromFile(const QString&) override {}
    void startPressVisualization(int, int, int) override {}
    void cancelPressVisualization() override {}
    bool touchesEnabled() override { return true; }
    bool stylusEnabled() override { return true; }
    bool isSystemOutputInterfaceActive() override { return true; }
    bool isPressureCalibrationRunning() override { return false; }
    quint8 pressureCalibrationDevice() override { return 0; }
    void forwardPressureToCalibration(quint32) override {}
};
