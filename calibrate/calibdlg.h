#pragma once

// Target calibration of one touch device: a frameless white window over the device's monitor
// (or monitor segment) shows one cross after another, takes one raw sample per cross, and stores
// the samples as the device's calibration. Devices sharing the segment can take the same result;
// with calibration_confirm the user must confirm it, else the previous values come back; where
// the controller keeps its calibration in EEPROM, the result is written there too.

#include "calibrate/targettouch.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <utility>

class Ui_CalibDlg;

namespace calibrate {

class CalibDlg : public QDialog
{
    Q_OBJECT
public:
    // Calibrates the device (its handle), or with 0 every connected device that identification
    // left to calibrate. Leaves the outcome in exitCode.
    static void Calibrate(int device);

    explicit CalibDlg(int device);
    ~CalibDlg() override;

    // Places target index (from 0) of the device's grid.
    void SetupCalibrationPoint(int index);

    // The number of targets of a device: the first of calibration_points.next and
    // calibration_points that is set; 4 when neither is, and for a count the driver does not
    // store (anything but 2, 4, 9 and 25).
    static int PointCount(unsigned char device);
    // The margin in percent: calibration_margin.next, else calibration_margin, else 10.
    static int Margin(unsigned char device);
    // The margin nearest to the one asked for (percent of the frame's width and height) at which
    // every target of that size lies whole inside the frame; the one asked for when none does.
    static int VisibleMargin(int margin, QSize frame, QSize target);

    // Names of the settings saved before a result is written, for the revert.
    static QStringList saveableSettings;
    // The values (none: the setting did not exist) those settings had before the result of the
    // dialog being confirmed was written, by device and name. Emptied once that result is
    // confirmed or restored.
    static std::map<std::pair<unsigned char, QString>, std::optional<QString>> savedSettings;

    // Waits that tests shorten: the confirmation (10 s) and the last target's hiding (500 ms).
    static int theConfirmMs;
    static int theHideMs;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void OnTargetTaken();
    void OnTimeout();
    void OnConfirmTimeout();
    void CalibrateEpilog();
    void OnHideLast();

private:
    void RememberSaveableSettings();
    QString Instructions(int segment) const;
    void Complete();
    QList<unsigned char> ResultDevices() const;
    void WriteResult(unsigned char device);
    void AskForConfirmation();
    void Restore();
    // Ends the dialog unconfirmed: the values before it come back when a result waits for Confirm.
    void Abandon(int code);

    int theIndex = 0;
    int theMonitor = 1;
    int theDevice;
    std::unique_ptr<Ui_CalibDlg> ui;
    // The current target's touch, its sample and its images.
    std::unique_ptr<TargetTouch> theTarget;
    QList<QPoint> thePoints;

    // The grid of this run, read once: what the samples are taken at.
    int theCount = 4;
    int theMargin = 10;
    bool theConfirming = false;
    bool theFinished = false;
    QTimer theConfirmTimer;
};

} // namespace calibrate
