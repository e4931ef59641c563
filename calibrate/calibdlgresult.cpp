// The end of a calibration dialog: the samples written as the calibration of the device and of
// the devices sharing its segment, the confirmation with its revert, and the EEPROM copy.

#include "calibrate/calibdlg.h"

#include "calibrate/callback.h"
#include "calibrate/calibratesettings.h"
#include "calibrate/exitcode.h"

#include "appkit/eepromcal/frameworkbasedeepromcal.h"
#include "appkit/utilsbase/utilsdevices.h"

#include "vornapi.h"

#include "ui_calibdlg.h"

#include <QCoreApplication>

#include <set>

namespace calibrate {

namespace {
const char kProgram[] = "VORN Calibrate";
}

void CalibDlg::Complete()
{
    if (Callback* callback = Callback::theInstance)
        disconnect(callback, nullptr, this, nullptr);
    QTimer::singleShot(theHideMs, this, &CalibDlg::OnHideLast);
    const bool confirm = IntSetting(0, QStringLiteral("calibration_confirm")) != 0;
    // Only this dialog's devices can be brought back.
    savedSettings.clear();
    for (unsigned char device : ResultDevices())
        WriteResult(device);
    if (confirm)
        AskForConfirmation();
    else
        CalibrateEpilog();
}

// This device, then, when it shares its calibration, every other device on the same monitor
// segment (by the texts of their monitor_number and monitor_segment).
QList<unsigned char> CalibDlg::ResultDevices() const
{
    const unsigned char self = static_cast<unsigned char>(theDevice);
    QList<unsigned char> devices{self};
    if (IntSetting(self, QStringLiteral("monitor_sharing.share_calibration")) == 0)
        return devices;
    const QString monitor = Setting(self, QStringLiteral("monitor_number"));
    const QString segment = Setting(self, QStringLiteral("monitor_segment"));
    for (unsigned char other : DeviceHandles()) {
        if (devices.contains(other))
            continue;
        if (Setting(other, QStringLiteral("monitor_number")) == monitor
            && Setting(other, QStringLiteral("monitor_segment")) == segment)
            devices.append(other);
    }
    return devices;
}

// The samples belong to this dialog's grid: every device of the result gets its count and margin.
void CalibDlg::WriteResult(unsigned char device)
{
    for (const QString& name : saveableSettings)
        savedSettings[{device, name}] = StoredSetting(device, name);
    int angle = 0;
    HXApiGetRotate(device, &angle);
    SetIntSetting(device, QStringLiteral("private.screen_rotation.calibrated.angle"), angle);
    for (int i = 0; i < thePoints.size(); ++i) {
        SetSetting(device, QStringLiteral("calx%1").arg(i), QString::number(thePoints.at(i).x()));
        SetSetting(device, QStringLiteral("caly%1").arg(i), QString::number(thePoints.at(i).y()));
    }
    SetIntSetting(device, QStringLiteral("calibration_points"), theCount);
    SetIntSetting(device, QStringLiteral("calibration_margin"), theMargin);
}

// The driver treats touches normally again, so that Confirm can be pressed with the new result.
void CalibDlg::AskForConfirmation()
{
    HXApiRegisterProgram(kProgram, 0, 0, 0);
    HXApiMousePortInterfaceEnable(0, 1);
    ui->theInfoLabel->hide();
    ui->theConfirm->show();
    connect(ui->theConfirm, &QPushButton::clicked, this, &CalibDlg::CalibrateEpilog);
    theConfirming = true;
    theConfirmTimer.start(theConfirmMs);
}

void CalibDlg::CalibrateEpilog()
{
    if (theFinished)
        return;
    // From here the result stands: neither time-out nor Escape can end the dialog any more.
    theFinished = true;
    if (theConfirming) {
        // The touches went back to the desktop for Confirm; the devices still to calibrate, and
        // the refusal of a second instance, need the calibration's hold on them again.
        HXApiRegisterProgram(kProgram, 1, 0, 0);
        HXApiMousePortInterfaceEnable(0, 0);
    }
    theConfirming = false;
    theConfirmTimer.stop();
    std::set<unsigned char> devices;
    for (const auto& entry : savedSettings)
        devices.insert(entry.first.first);
    for (unsigned char device : devices) {
        if (IntSetting(device, QStringLiteral("eeprom.calibration_on")) == 0)
            continue;
        ui->theInfoLabel->setText(tr("Writing eeprom data>>>"));
        ui->theInfoLabel->show();
        QCoreApplication::processEvents();
        SaveEepromDataFrameworkBased(device);
    }
    savedSettings.clear();
    accept();
}

void CalibDlg::OnConfirmTimeout()
{
    Abandon(kExitTimedOut);
}

void CalibDlg::Restore()
{
    for (const auto& entry : savedSettings)
        RestoreSetting(entry.first.first, entry.first.second, entry.second);
    savedSettings.clear();
}

void CalibDlg::Abandon(int code)
{
    if (theFinished)
        return;
    theFinished = true;
    theConfirmTimer.stop();
    if (theConfirming)
        Restore();
    theConfirming = false;
    exitCode = code;
    reject();
}

} // namespace calibrate
