#pragma once

// The calibration targets: 25 lattice cells in percent of the calibrated range (cell g at
// x = 25 * (g / 5), y = 25 * (g % 5)), the cells that n measured points stand for in the order
// the calibration tool stores them, and the sectors of the 4, 9 and 25 point grids.

#include "vorn/pipeline/pipelinecoordinates.h"

#include <array>

namespace CalibrationLattice {

constexpr int kMinPoints = 2;
constexpr int kMaxPoints = 25;

// The lattice cell of point i of n (kMinPoints <= n <= kMaxPoints, 0 <= i < n).
int Cell(int n, int i);
// The cell's position in percent.
inline int CellXPercent(int cell) { return 25 * (cell / 5); }
inline int CellYPercent(int cell) { return 25 * (cell % 5); }

// Sectors per side of a grid of n points: 1, 2 or 4 for 4, 9 and 25 points, 0 for any other n.
int SectorsPerSide(int n);
// Points per side of the grid: 2, 3 or 5; 0 for any other n.
int PointsPerSide(int n);
// Sector s of the n point grid: its top-left, top-right, bottom-left and bottom-right point
// numbers (top and left are the lower percentages). Sectors run row by row.
std::array<int, 4> Sector(int n, int s);

// The target of point i of n with the outer targets margin percent in from the edges.
CalibratedPoint CalculateReferencePoint(int i, int n, int marginPercent);

} // namespace CalibrationLattice
