#pragma once

// The per-device settings the touch pipeline reads for every report, converted once whenever
// the connection reloads its settings cache, so that a report costs no text parsing. Each value
// is read as the cache's text converts (empty or not a number: 0), with the defaults the
// settings' meanings give.

#include "vorn/pipeline/edgeadjustment.h"
#include "vorn/pipeline/pipelinecoordinates.h"
#include "vorn/pipeline/screenposition.h"
#include "vorn/pipeline/toolbararea.h"

#include <QString>

#include <map>
#include <vector>

struct DeviceSettings
{
    // More toolbars than this are not read: the count comes from a setting anyone may write.
    static constexpr int kMaxToolbars = 64;

    // The snapshot of the cache, derived names (monitor_*, private.ref*) included.
    static DeviceSettings From(const std::map<QString, QString>& settings);

    int assistedDoubleClickTimeMs = 0;
    int assistedDoubleClickWidthPixels = 0;
    // calx/caly of points 0 .. n-1: n is calibration_points, 2 when 0; a count outside 2..25
    // has no point order and is taken as 2.
    std::vector<RawPoint> calibrationPoints;
    int calibrationMargin = 0;
    int calibratedRotationAngle = 0;
    double deglitchPackets = 0;
    double deglitchCalPoints = 0;
    bool deviceEnabled = true; // enabled is not exactly "0"
    int identified = 0;
    double lowPassGain = 0;
    bool hasFixedScaleX = false, hasFixedScaleY = false;
    double fixedScaleX = 0, fixedScaleY = 0;
    QString activeTouchInterface;
    int contactTimeoutSecs = 0;
    int clickMode = 0;
    int edgeAdjustMargin = 2; // empty reads as 2
    EdgeAdjustment::Calibration edgeCalibration;
    int liftoffIgnoreCoordinates = 0;
    int monitorNumber = 0;
    int soundLift = 0, soundTouch = 0;
    int screenRotationAngle = 0;
    CalibratedRect reference;
    int virtualDevice = 0;
    int ignoreTipSwitch = 0;
    int ignoreMultiTouch = 0;
    int touchdownFilter = 0;
    int deltaMode = 0;
    int sampleRate = 100; // empty reads as 100
    std::vector<ToolbarArea> toolbars;
    MonitorGeometry monitor;
};
