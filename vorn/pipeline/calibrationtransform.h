#pragma once

// The calibration transform: a raw point through the device's measured calibration points to
// the calibrated range 0..65535. With 4, 9 or 25 points each sector of the grid corrects the
// point by how far its corners lie from the straight line through the first and the last point;
// every count then maps linearly between the first and the last point. Fixed point: 4095 is one
// in the fractions, 32767 in the error prediction; every division truncates toward zero.
//
// Setup does everything that depends on the points alone; Apply maps one point and reads only
// what Setup built. A degenerate calibration (points that coincide on an axis) leaves the point
// unchanged: Setup logs it once, instead of a division by zero per report.

#include "vorn/pipeline/pipelinecoordinates.h"

#include <array>
#include <utility>
#include <vector>

class CalibrationTransform
{
public:
    // points: the measured raw positions in point order, 2 to 25 of them; a count outside that
    // leaves every point unchanged. marginPercent: calibration_margin.
    void Setup(const std::vector<RawPoint>& points, int marginPercent);
    // Raw x, y in; calibrated x, y out.
    void Apply(qint64& x, qint64& y) const;
    // Setup and Apply at once.
    void TransformUsingLinearInterpolation(qint64& x, qint64& y, const std::vector<RawPoint>& points, int marginPercent);

    // How far point i's raw position lies from the line through the first and the last point,
    // given the target of the point; (0, 0) for the first and the last point. Needs Setup's points.
    std::pair<qint64, qint64> CalculateError(int i, qint64 rawX, qint64 rawY, qint64 targetX, qint64 targetY) const;

    // The outer one of two raw x values (y values), taking a reversed axis into account.
    qint64 LeftMost(qint64 a, qint64 b) const;
    qint64 RightMost(qint64 a, qint64 b) const;
    qint64 TopMost(qint64 a, qint64 b) const;
    qint64 BottomMost(qint64 a, qint64 b) const;

    // The raw axis runs backwards: the last point lies before the first (compared unsigned).
    bool rawXReversed = false;
    bool rawYReversed = false;

private:
    struct _CalPoint
    {
        qint64 targetX = 0, targetY = 0;
        qint64 rawX = 0, rawY = 0;
        qint64 errorX = 0, errorY = 0;
    };
    struct SectorBox
    {
        qint64 centreX = 0, centreY = 0;
        bool degenerate = false; // two corners on one raw line
    };

    int SectorOf(qint64 x, qint64 y) const;
    int NearestSector(qint64 x, qint64 y, int chosen) const;
    bool CorrectInSector(qint64& x, qint64& y, int sector) const;
    void LinearMap(qint64& x, qint64& y) const;

    void LogDegenerate(const char* what) const;

    std::vector<_CalPoint> theCalPoints;
    std::vector<SectorBox> theSectors;
    RawPoint theFirst, theLast;
    CalibratedPoint theT0, theTlast;
    int theMarginPercent = 0;
    int theSectorsPerSide = 0; // 0: no sector correction
    bool theDegenerate = true; // first and last point coincide on an axis, or no usable points
    // Points that land on a degenerate spot are logged once per Setup, not once per report.
    mutable bool theLogged = false;
};
