#pragma once

// The calibration points of a device as the transform takes them: the measured points in point
// order, turned into the orientation of the screen's rotation at calibration time, transposed
// when the device's raw axes run across the screen's, or replaced by the ideal positions of
// their targets (an injected report that asks for the ideal calibration).

#include "vorn/pipeline/pipelinecoordinates.h"

#include <vector>

struct PreparedCalibration
{
    std::vector<RawPoint> points;
    // The raw axes are swapped: the transform takes raw y as its x and raw x as its y.
    bool swapAxes = false;
    int marginPercent = 0;
};

// measured: the "calx"/"caly" values of points 0 .. n-1, 2 <= n <= 25. calibratedAngle:
// private.screen_rotation.calibrated.angle; marginPercent: calibration_margin.
PreparedCalibration PrepareCalibration(const std::vector<RawPoint>& measured, int calibratedAngle, int marginPercent,
                                       bool ideal);

// The points of an s by s grid (n = s * s, point (c, r) at index c * s + r) as they stand after
// the screen turned by angle degrees; any other count or angle leaves them as they are.
std::vector<RawPoint> RotateCalibrationGrid(const std::vector<RawPoint>& points, int angle);
