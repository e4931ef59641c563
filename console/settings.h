#pragma once

#include "console/cbdialog.h"

#include <memory>

namespace Ui {
class Settings;
}

// The per-device settings users change most (option word settings): the monitor a device maps
// to, its click mode, the points and margin of its next calibration, a serial device's port and
// its name. Values are read from the driver and written back the moment a control changes; the
// dialog keeps no copy and OK only closes it. It also starts calibration and test for the
// selected device, opens the manual and the supported-controller list, and adds serial devices.
class Settings : public CBDialog
{
    Q_OBJECT
public:
    explicit Settings(QWidget* parent);
    ~Settings() override;

    // The installed README the Manual button opens (a path the host maps).
    static const char* const kManual;

    // Rebuilds the device list (the first entry then current); with no device shows the page of
    // supported controllers instead.
    void SetupDeviceList();

public slots:
    void OnSelChangedTouchMode(const QString& text);
    void OnSelChangedDevice();
    void OnSelChangedClickMode(const QString& text);
    void OnSelChangedPoints(const QString& text);
    void OnChangedMargin(const QString& text);
    void OnSelChangedMonitor(const QString& text);
    void OnCalibrate();
    void OnConfigure();
    void OnManual();
    void OnAddSerial();
    void OnChangedPort();
    void OnTest();
    void OnEditDeviceName();
    void OnSupported();

private:
    // The handle of the device list's current entry; 0 when there is none.
    unsigned char device() const;
    // Makes the entry of the handle current and loads its values.
    void selectDevice(unsigned char handle);
    // Stores a value of the selected device; nothing without one.
    void store(const QString& name, const QString& value);
    void connectControls();
    void fillMonitors();

    std::unique_ptr<Ui::Settings> theForm;
};
