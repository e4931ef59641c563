#pragma once

// The pressure calibration dialog for tests: running or not as the test says, each forwarded
// pressure recorded. Put in place for its lifetime.

#include "fakeshellcalls.h"

#include "vorn-gestures/shell/shellpressurecalibration.h"

class FakeShellPressureCalibration : public ShellPressureCalibration
{
public:
    explicit FakeShellPressureCalibration(FakeShellCalls& calls) : theCalls(calls)
    {
        ShellPressureCalibration::setInstance(this);
    }
    ~FakeShellPressureCalibration() override { ShellPressureCalibration::setInstance(nullptr); }

    bool pressureCalibrationRunning = false;
    quint8 pressureCalibrationHandle = 0;

    bool isPressureCalibrationRunning() override { return pressureCalibrationRunning; }
    quint8 pressureCalibrationDevice() override { return pressureCalibrationHandle; }
    void forwardPressureToCalibration(quint32 rawPressure) override
    {
        theCalls.record(QStringLiteral("forwardPressureToCalibration %1").arg(rawPressure));
    }

private:
    FakeShellCalls& theCalls;
};
