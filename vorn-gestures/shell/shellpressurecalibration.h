#pragma once

// The pressure calibration dialog, which takes the raw pressure of the device it calibrates.

#include "vorn-gestures/shell/shellpart.h"

#include <QtGlobal>

class ShellPressureCalibration : public ShellPart<ShellPressureCalibration>
{
public:
    virtual ~ShellPressureCalibration() = default;

    virtual bool isPressureCalibrationRunning() = 0;
    virtual quint8 pressureCalibrationDevice() = 0;
    virtual void forwardPressureToCalibration(quint32 rawPressure) = 0;
};
