#pragma once

// Measures the highest raw pressure a user can hold on one device and stores it as the device's
// "MaxPressure": the reading must stay exactly at its peak for more than 1750 ms. Without input
// the dialog counts down and closes at its twelfth idle second. One dialog measures at a time;
// the driver link's receiving thread hands it readings through forwardPressureToCalibration.

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

class QComboBox;
namespace Ui {
class PressureCalibrationDialog;
}

namespace vorngestures {

class PressureCalibrationDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr qint64 kHoldMs = 1750;
    static constexpr qint64 kProgressMs = 250;
    static constexpr int kIdleTickMs = 1000;
    static constexpr int kAcceptDelayMs = 1000;

    PressureCalibrationDialog(quint8 deviceHandle, QWidget* parent = nullptr);
    ~PressureCalibrationDialog() override;

    // What the measurement reads and writes; tests put their own in place (null restores).
    using Clock = std::function<qint64()>; // milliseconds, monotonic
    using MaxPressureWriter = std::function<void(quint8 handle, int value)>;
    static void setClock(Clock clock);
    static void setMaxPressureWriter(MaxPressureWriter writer);
    static void setIdleTickMs(int ms);

    // 0 blank, 1 progress, 2 done, 3 timeout.
    int currentPage() const;
    QString timeoutText() const;
    bool isButtonBoxEnabled() const;

public slots:
    void receiveVORNPointerDataTypeZ(unsigned long rawPressure);
    void on_buttonBox_rejected();
    void onFinished();
    void timeoutTimerCallback();

private:
    void showPage(int page);

    std::unique_ptr<Ui::PressureCalibrationDialog> ui;
    quint64 theMaximum = 0;
    qint64 theHoldStart = -1; // invalid
    bool theFinished = false;
    QTimer theIdleTimer;
    int theIdleCount = 0;
    bool theRegistered = false;
};

bool isPressureCalibrationRunning();
quint8 pressureCalibrationDevice();
// From any thread: queued to the open dialog; nothing without one.
void forwardPressureToCalibration(unsigned long rawPressure);
// The pressure-capable devices by display name, their handles as user data.
void fillPressureDeviceComboBox(QComboBox* box);
// Runs a dialog for the selected device (handle 0 without a selection) modally.
void calibratePressureOfSelectedDevice(QComboBox* box);

} // namespace vorngestures
