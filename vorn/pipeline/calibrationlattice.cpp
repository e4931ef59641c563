#include "vorn/pipeline/calibrationlattice.h"

namespace CalibrationLattice {
namespace {
// Row n - 2 holds the cells of points 0 .. n - 1 of an n point calibration.
const signed char kCells[kMaxPoints - kMinPoints + 1][kMaxPoints] = {
    {0, 24},
    {0, 12, 24},
    {0, 4, 20, 24},
    {0, 4, 12, 20, 24},
    {0, 2, 4, 20, 22, 24},
    {0, 2, 4, 12, 20, 22, 24},
    {0, 4, 20, 24, 6, 8, 16, 18},
    {0, 2, 4, 10, 12, 14, 20, 22, 24},
    {0, 2, 4, 6, 8, 16, 18, 20, 22, 24},
    {0, 2, 4, 6, 8, 12, 16, 18, 20, 22, 24},
    {0, 4, 6, 7, 8, 11, 13, 16, 17, 18, 20, 24},
    {0, 4, 6, 7, 8, 11, 12, 13, 16, 17, 18, 20, 24},
    {0, 1, 3, 4, 6, 7, 8, 16, 17, 18, 20, 21, 23, 24},
    {0, 1, 3, 4, 6, 7, 8, 12, 16, 17, 18, 20, 21, 23, 24},
    {0, 1, 3, 4, 5, 6, 8, 9, 15, 16, 18, 19, 20, 21, 23, 24},
    {0, 1, 3, 4, 5, 6, 8, 9, 12, 15, 16, 18, 19, 20, 21, 23, 24},
    {1, 3, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 21, 23},
    {1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 23},
    {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23},
    {0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 15, 17, 19, 20, 21, 22, 23, 24},
    {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24},
    {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
};

const std::array<int, 4> kFourPointSectors[] = {{0, 2, 1, 3}};
const std::array<int, 4> kNinePointSectors[] = {{0, 3, 1, 4}, {3, 6, 4, 7}, {1, 4, 2, 5}, {4, 7, 5, 8}};
const std::array<int, 4> kTwentyFivePointSectors[] = {
    {0, 5, 1, 6},     {5, 10, 6, 11},   {10, 15, 11, 16}, {15, 20, 16, 21},
    {1, 6, 2, 7},     {6, 11, 7, 12},   {11, 16, 12, 17}, {16, 21, 17, 22},
    {2, 7, 3, 8},     {7, 12, 8, 13},   {12, 17, 13, 18}, {17, 22, 18, 23},
    {3, 8, 4, 9},     {8, 13, 9, 14},   {13, 18, 14, 19}, {18, 23, 19, 24},
};
}

int Cell(int n, int i)
{
    return kCells[n - kMinPoints][i];
}

int SectorsPerSide(int n)
{
    switch (n) {
    case 4: return 1;
    case 9: return 2;
    case 25: return 4;
    default: return 0;
    }
}

int PointsPerSide(int n)
{
    const int sectors = SectorsPerSide(n);
    return sectors == 0 ? 0 : sectors + 1;
}

std::array<int, 4> Sector(int n, int s)
{
    switch (n) {
    case 4: return kFourPointSectors[s];
    case 9: return kNinePointSectors[s];
    default: return kTwentyFivePointSectors[s];
    }
}

CalibratedPoint CalculateReferencePoint(int i, int n, int marginPercent)
{
    const qint64 c = qint64(marginPercent) * 0xffff / 100;
    const qint64 w = 0xffff - 2 * c;
    const int cell = Cell(n, i);
    return {c + CellXPercent(cell) * w / 100, c + CellYPercent(cell) * w / 100};
}

} // namespace CalibrationLattice
