#include "vorn/pipeline/calibrationpoints.h"

#include "vorn/pipeline/calibrationlattice.h"

#include <cstdlib>
#include <utility>

namespace {
// The index of the top-right target of a 4, 9 or 25 point grid; -1 for other counts.
int TopRightIndex(int n)
{
    switch (n) {
    case 4: return 2;
    case 9: return 6;
    case 25: return 20;
    default: return -1;
    }
}
}

std::vector<RawPoint> RotateCalibrationGrid(const std::vector<RawPoint>& points, int angle)
{
    const int n = int(points.size());
    const int s = CalibrationLattice::PointsPerSide(n);
    if (s == 0 || (angle != 90 && angle != 180 && angle != 270))
        return points;
    std::vector<RawPoint> turned(points.size());
    for (int c = 0; c < s; ++c) {
        for (int r = 0; r < s; ++r) {
            int oldC = c, oldR = r;
            if (angle == 90) {
                oldC = s - 1 - r;
                oldR = c;
            } else if (angle == 180) {
                oldC = s - 1 - c;
                oldR = s - 1 - r;
            } else {
                oldC = r;
                oldR = s - 1 - c;
            }
            turned[size_t(c * s + r)] = points[size_t(oldC * s + oldR)];
        }
    }
    return turned;
}

PreparedCalibration PrepareCalibration(const std::vector<RawPoint>& measured, int calibratedAngle, int marginPercent,
                                       bool ideal)
{
    PreparedCalibration prepared;
    prepared.marginPercent = marginPercent;
    prepared.points = RotateCalibrationGrid(measured, calibratedAngle);
    std::vector<RawPoint>& points = prepared.points;
    const int n = int(points.size());

    const int topRight = TopRightIndex(n);
    if (topRight >= 0) {
        const qint64 dx = std::llabs(points[0].x - points[size_t(topRight)].x);
        const qint64 dy = std::llabs(points[0].y - points[size_t(topRight)].y);
        if (dx < dy) {
            for (RawPoint& point : points)
                std::swap(point.x, point.y);
            prepared.swapAxes = true;
        }
    }

    if (ideal && n > 0) {
        const qint64 c = qint64(marginPercent) * 65535 / 100;
        const qint64 range = 65535 - 2 * c;
        for (int i = 0; i < n; ++i) {
            const int cell = CalibrationLattice::Cell(n, i);
            points[size_t(i)] = {CalibrationLattice::CellXPercent(cell) * range / 100 + c,
                                 CalibrationLattice::CellYPercent(cell) * range / 100 + c};
        }
    }

    // Keeps the transform's divisions away from zero.
    if (n > 0) {
        if (points.back().x == points.front().x)
            points.back().x = points.front().x + 1;
        if (points.back().y == points.front().y)
            points.back().y = points.front().y + 1;
    }
    return prepared;
}
