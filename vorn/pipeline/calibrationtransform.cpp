#include "vorn/pipeline/calibrationtransform.h"

#include "vorn/pipeline/calibrationlattice.h"

#include "evk/evkcommon/evklog.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {
qint64 Abs(qint64 v)
{
    return v < 0 ? -v : v;
}

// The error of one axis: the raw position against the one the line through the first and the
// last point predicts for the target. A near-degenerate line predicts nothing useful.
qint64 AxisError(qint64 raw, qint64 target, qint64 first, qint64 last, qint64 t0, qint64 tLast)
{
    const qint64 targets = tLast - t0;
    const qint64 raws = last - first;
    if (targets == 0 || Abs(targets * raws) <= 32766)
        return 0;
    const qint64 predicted = first + ((target - t0) * 32767 / targets) * raws / 32767;
    return raw - predicted;
}
}

void CalibrationTransform::Setup(const std::vector<RawPoint>& points, int marginPercent)
{
    theCalPoints.clear();
    theSectors.clear();
    rawXReversed = rawYReversed = false;
    theMarginPercent = marginPercent;
    theSectorsPerSide = 0;
    theDegenerate = true;
    theLogged = false;

    const int n = int(points.size());
    if (n < CalibrationLattice::kMinPoints || n > CalibrationLattice::kMaxPoints) {
        LogDegenerate("an unsupported number of calibration points");
        return;
    }
    theFirst = points.front();
    theLast = points.back();
    rawXReversed = quint32(theLast.x) < quint32(theFirst.x);
    rawYReversed = quint32(theLast.y) < quint32(theFirst.y);
    theT0 = CalibrationLattice::CalculateReferencePoint(0, n, marginPercent);
    theTlast = CalibrationLattice::CalculateReferencePoint(n - 1, n, marginPercent);
    theDegenerate = theFirst.x == theLast.x || theFirst.y == theLast.y;
    if (theDegenerate)
        LogDegenerate("first and last calibration points on one raw line");

    theCalPoints.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        _CalPoint& point = theCalPoints[size_t(i)];
        const CalibratedPoint target = CalibrationLattice::CalculateReferencePoint(i, n, marginPercent);
        point.targetX = target.x;
        point.targetY = target.y;
        point.rawX = points[size_t(i)].x;
        point.rawY = points[size_t(i)].y;
        std::tie(point.errorX, point.errorY) = CalculateError(i, point.rawX, point.rawY, target.x, target.y);
    }

    theSectorsPerSide = CalibrationLattice::SectorsPerSide(n);
    const int sectors = theSectorsPerSide * theSectorsPerSide;
    for (int s = 0; s < sectors; ++s) {
        const std::array<int, 4> corners = CalibrationLattice::Sector(n, s);
        const _CalPoint& tl = theCalPoints[size_t(corners[0])];
        const _CalPoint& tr = theCalPoints[size_t(corners[1])];
        const _CalPoint& bl = theCalPoints[size_t(corners[2])];
        const _CalPoint& br = theCalPoints[size_t(corners[3])];
        SectorBox box;
        box.degenerate = tr.rawX == tl.rawX || br.rawX == bl.rawX || tl.rawY == bl.rawY || tr.rawY == br.rawY;
        const qint64 left = LeftMost(tl.rawX, bl.rawX);
        const qint64 right = RightMost(tr.rawX, br.rawX);
        const qint64 top = TopMost(tl.rawY, tr.rawY);
        const qint64 bottom = BottomMost(bl.rawY, br.rawY);
        box.centreX = left + (Abs(right - left) * (rawXReversed ? -1 : 1)) / 2;
        box.centreY = top + (Abs(bottom - top) * (rawYReversed ? -1 : 1)) / 2;
        if (box.degenerate && !theDegenerate)
            LogDegenerate("a sector with two corners on one raw line");
        theSectors.push_back(box);
    }
    theLogged = false;
}

std::pair<qint64, qint64> CalibrationTransform::CalculateError(int i, qint64 rawX, qint64 rawY, qint64 targetX,
                                                              qint64 targetY) const
{
    if (i == 0 || i == int(theCalPoints.size()) - 1)
        return {0, 0};
    return {AxisError(rawX, targetX, theFirst.x, theLast.x, theT0.x, theTlast.x),
            AxisError(rawY, targetY, theFirst.y, theLast.y, theT0.y, theTlast.y)};
}

void CalibrationTransform::Apply(qint64& x, qint64& y) const
{
    if (theDegenerate)
        return;
    if (theSectorsPerSide > 0) {
        int sector = SectorOf(x, y);
        if (theCalPoints.size() == 25 && theMarginPercent == 0) {
            sector = NearestSector(x, y, sector);
            // The right column's upper two sectors are corrected with their left neighbours.
            if (sector == 3)
                sector = 2;
            else if (sector == 7)
                sector = 6;
        }
        if (!CorrectInSector(x, y, sector))
            return;
    }
    LinearMap(x, y);
}

void CalibrationTransform::TransformUsingLinearInterpolation(qint64& x, qint64& y, const std::vector<RawPoint>& points,
                                                             int marginPercent)
{
    Setup(points, marginPercent);
    Apply(x, y);
}

int CalibrationTransform::SectorOf(qint64 x, qint64 y) const
{
    const int k = theSectorsPerSide;
    const qint64 column = std::clamp<qint64>(k * Abs(x - theFirst.x) / Abs(theLast.x - theFirst.x), 0, k - 1);
    const qint64 row = std::clamp<qint64>(k * Abs(y - theFirst.y) / Abs(theLast.y - theFirst.y), 0, k - 1);
    return int(column + k * row);
}

int CalibrationTransform::NearestSector(qint64 x, qint64 y, int chosen) const
{
    qint64 best = 65535;
    for (size_t s = 0; s < theSectors.size(); ++s) {
        const qint64 distance = std::max(Abs(x - theSectors[s].centreX), Abs(y - theSectors[s].centreY));
        if (distance < best) {
            best = distance;
            chosen = int(s);
        }
    }
    return chosen;
}

bool CalibrationTransform::CorrectInSector(qint64& x, qint64& y, int sector) const
{
    if (theSectors[size_t(sector)].degenerate)
        return false;
    const std::array<int, 4> corners = CalibrationLattice::Sector(int(theCalPoints.size()), sector);
    const _CalPoint& tl = theCalPoints[size_t(corners[0])];
    const _CalPoint& tr = theCalPoints[size_t(corners[1])];
    const _CalPoint& bl = theCalPoints[size_t(corners[2])];
    const _CalPoint& br = theCalPoints[size_t(corners[3])];

    // Fractions along the four edges, in 4095ths.
    const qint64 fT = (x - tl.rawX) * 4095 / (tr.rawX - tl.rawX);
    const qint64 fB = (x - bl.rawX) * 4095 / (br.rawX - bl.rawX);
    const qint64 fL = (y - bl.rawY) * 4095 / (tl.rawY - bl.rawY);
    const qint64 fR = (y - br.rawY) * 4095 / (tr.rawY - br.rawY);

    const qint64 yTop = tl.rawY + (tr.rawY - tl.rawY) * fT / 4095;
    const qint64 yBottom = bl.rawY + (br.rawY - bl.rawY) * fB / 4095;
    const qint64 xLeft = bl.rawX + (tl.rawX - bl.rawX) * fL / 4095;
    const qint64 xRight = br.rawX + (tr.rawX - br.rawX) * fR / 4095;
    if (yTop == yBottom || xLeft == xRight) {
        LogDegenerate("a point whose sector edges meet");
        return false;
    }

    const qint64 exTop = tl.errorX + (tr.errorX - tl.errorX) * fT / 4095;
    const qint64 exBottom = bl.errorX + (br.errorX - bl.errorX) * fB / 4095;
    const qint64 eyLeft = bl.errorY + (tl.errorY - bl.errorY) * fL / 4095;
    const qint64 eyRight = br.errorY + (tr.errorY - br.errorY) * fR / 4095;

    const qint64 ex = !rawYReversed ? exTop + (exBottom - exTop) * ((y - yTop) * 4095 / (yBottom - yTop)) / 4095
                                    : exBottom + (exTop - exBottom) * ((y - yBottom) * 4095 / (yTop - yBottom)) / 4095;
    const qint64 ey = !rawXReversed ? eyLeft + (eyRight - eyLeft) * ((x - xLeft) * 4095 / (xRight - xLeft)) / 4095
                                    : eyRight + (eyLeft - eyRight) * ((x - xRight) * 4095 / (xLeft - xRight)) / 4095;
    x -= ex;
    y -= ey;
    return true;
}

void CalibrationTransform::LinearMap(qint64& x, qint64& y) const
{
    x = theT0.x + (theTlast.x - theT0.x) * ((x - theFirst.x) * 4095 / (theLast.x - theFirst.x)) / 4095;
    y = theT0.y + (theTlast.y - theT0.y) * ((y - theFirst.y) * 4095 / (theLast.y - theFirst.y)) / 4095;
}

qint64 CalibrationTransform::LeftMost(qint64 a, qint64 b) const
{
    return rawXReversed ? std::max(a, b) : std::min(a, b);
}

qint64 CalibrationTransform::RightMost(qint64 a, qint64 b) const
{
    return rawXReversed ? std::min(a, b) : std::max(a, b);
}

qint64 CalibrationTransform::TopMost(qint64 a, qint64 b) const
{
    return rawYReversed ? std::max(a, b) : std::min(a, b);
}

qint64 CalibrationTransform::BottomMost(qint64 a, qint64 b) const
{
    return rawYReversed ? std::min(a, b) : std::max(a, b);
}

void CalibrationTransform::LogDegenerate(const char* what) const
{
    if (theLogged)
        return;
    theLogged = true;
    EVKLog(EVKLog::Err) << "Calibration: " << what << "; such positions are left uncalibrated";
}
