#pragma once

// The app's controller as the input and output sides reach it: its windows, the driver
// connection's handlers, TUIO, profiles, the press visualisation and the output switches.

#include "vorn-gestures/shell/shellpart.h"

#include <QString>

class ShellController : public ShellPart<ShellController>
{
public:
    virtual ~ShellController() = default;

    virtual void showSettingsWindow() = 0;
    virtual void quitCleanly() = 0;
    virtual void onVORNConnectionOpened() = 0;
    virtual void onVORNConnectionClosed() = 0;
    virtual void handleSettingsChanged() = 0;
    virtual void handleConnectedDevicesChanged() = 0;
    virtual void updateAllTouchInputOutputInterfaces() = 0;
    virtual void initializeTUIO() = 0;
    virtual void deinitializeTUIO() = 0;
    virtual void loadProfileFromFile(const QString& path) = 0;
    // Shows the press progress around a desktop point, filling over ms (ignored below 2 ms).
    virtual void startPressVisualization(int x, int y, int ms) = 0;
    virtual void cancelPressVisualization() = 0;
    // Touch (stylus) output is active and the global setting "touches_enabled"
    // ("stylus_enabled", default true) is set.
    virtual bool touchesEnabled() = 0;
    virtual bool stylusEnabled() = 0;
    virtual bool isSystemOutputInterfaceActive() = 0;
};
