#pragma once

// The calibration record in a controller's EEPROM: 126 bytes, of which the first 26 + 4 × n
// (n points) are stored.
//
//   0  point count n, 0..25      1  schema, 3          2  check byte
//   3  rotation when calibrated (low 8 bits)           4  reserved, 0
//   5  margin in percent (low 8 bits)                  6..25  reserved, 0
//   26 + 4i, 28 + 4i  x and y of point i, signed 16-bit little-endian (low 16 bits)
//
// The check byte is the low 8 bits of the CRC-16/XMODEM of all 126 bytes taken with it at 0;
// the slots beyond the count are zeros in that sum, as they never reach the EEPROM.

#include <QList>
#include <QPoint>

#include <array>

using FwbcalRecord = std::array<unsigned char, 126>;

enum : int { kFwbcalHeaderSize = 26, kFwbcalMaxPoints = 25, kFwbcalCountSize = 2 };
enum : unsigned char { kFwbcalSchema = 3 };

// A device's calibration as its settings hold it: raw target coordinates in target order.
struct FwbcalCalibration
{
    int margin = 0;
    int rotation = 0;
    QList<QPoint> points;
};

enum class FwbcalStatus { Ok, ReadFailed, ContentError, ChecksumError, SchemaError };

// Bytes stored for a record of that many points: 26 + 4 × points.
int FwbcalStoredLength(int points);
// The record of at most 25 points, with its check byte.
FwbcalRecord FwbcalPack(const FwbcalCalibration& calibration);
// The check byte the record should carry (its own check byte and the slots beyond its count
// taken as zeros).
unsigned char FwbcalCheckByte(const FwbcalRecord& record);
// A record as read from the EEPROM: its count, check byte and schema.
FwbcalStatus FwbcalVerify(const FwbcalRecord& record);
// The calibration of a verified record, coordinates sign-extended from 16 bits.
FwbcalCalibration FwbcalUnpack(const FwbcalRecord& record);
// Zeroes the point slots beyond the record's count.
void FwbcalClearUnusedPoints(FwbcalRecord& record);
