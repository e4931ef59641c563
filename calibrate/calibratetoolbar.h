#pragma once

// Measures where toolbar n of a device lies: a small dialog centred on the device's monitor asks
// for two held touches, on the toolbar's top-left and bottom-right corners, and writes the
// rectangle as the device settings toolbar.<n>.x, .y, .w and .h.

#include "calibrate/targettouch.h"

#include <QDialog>
#include <QPoint>

#include <memory>

class Ui_CalibrateToolbar;

namespace calibrate {

class CalibrateToolbar : public QDialog
{
    Q_OBJECT
public:
    // Runs the dialog for a device the driver has and has connected; else exitCode 6 or 7.
    static void Calibrate(int device, int toolbar);

    CalibrateToolbar(int device, int toolbar);
    ~CalibrateToolbar() override;

private slots:
    void OnTargetTaken();
    void OnTimeout();

private:
    QString ToolbarSetting(const char* field) const;
    void WriteRectangle();

    std::unique_ptr<Ui_CalibrateToolbar> ui;
    int theMonitor = 1;
    int theDevice;
    int theToolbar;
    std::unique_ptr<TargetTouch> theTarget;
    int theStep = 0; // 0: the top-left corner, 1: the bottom-right corner
    QPoint theCorners[2];
};

} // namespace calibrate
