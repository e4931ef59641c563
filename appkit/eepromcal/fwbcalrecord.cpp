/*
 * Converts between a calibration and its byte record, and checks records that were read back.
 * Packing and verifying share FwbcalCheckByte, so both compute the sum over the same normalised
 * bytes. Unpacking does no checks of its own beyond limiting the count, so FwbcalVerify belongs
 * before it.
 */
#include "appkit/eepromcal/fwbcalrecord.h"

#include "vornapiinternal.h"

#include <QtEndian>

namespace {
enum : int { kCount = 0, kSchema = 1, kCheck = 2, kRotation = 3, kMargin = 5 };

int PointOffset(int point)
{
    return kFwbcalHeaderSize + 4 * point;
}
}

int FwbcalStoredLength(int points)
{
    return PointOffset(points);
}

void FwbcalClearUnusedPoints(FwbcalRecord& record)
{
    // Without the limit, a count byte of 255 would give an offset of 1046, far past the end of the
    // array.
    const int count = qMin(int(record[kCount]), int(kFwbcalMaxPoints));
    std::fill(record.begin() + PointOffset(count), record.end(), 0);
}

unsigned char FwbcalCheckByte(const FwbcalRecord& record)
{
    // Works on a copy, so the caller's check byte and unused slots stay as they are.
    FwbcalRecord copy = record;
    FwbcalClearUnusedPoints(copy);
    copy[kCheck] = 0;
    return uchar(GetCRC16(copy.data(), ushort(copy.size())) & 0xFF);
}

FwbcalRecord FwbcalPack(const FwbcalCalibration& calibration)
{
    // Starts as all zeros, which fills the reserved bytes and the unused slots.
    FwbcalRecord record{};
    const int count = qMin(int(calibration.points.size()), int(kFwbcalMaxPoints));
    record[kCount] = uchar(count);
    record[kSchema] = kFwbcalSchema;
    record[kRotation] = uchar(calibration.rotation & 0xFF);
    record[kMargin] = uchar(calibration.margin & 0xFF);
    for (int i = 0; i < count; ++i) {
        qToLittleEndian<quint16>(quint16(calibration.points.at(i).x()), record.data() + PointOffset(i));
        qToLittleEndian<quint16>(quint16(calibration.points.at(i).y()), record.data() + PointOffset(i) + 2);
    }
    // Must come last, since the sum covers every field set above.
    record[kCheck] = FwbcalCheckByte(record);
    return record;
}

FwbcalStatus FwbcalVerify(const FwbcalRecord& record)
{
    if (record[kCount] > kFwbcalMaxPoints)
        return FwbcalStatus::ContentError;
    // Tested before the schema, so SchemaError means that the check byte matched and only the
    // schema differs.
    if (record[kCheck] != FwbcalCheckByte(record))
        return FwbcalStatus::ChecksumError;
    if (record[kSchema] != kFwbcalSchema)
        return FwbcalStatus::SchemaError;
    return FwbcalStatus::Ok;
}

FwbcalCalibration FwbcalUnpack(const FwbcalRecord& record)
{
    FwbcalCalibration calibration;
    calibration.margin = record[kMargin];
    calibration.rotation = record[kRotation];
    const int count = qMin(int(record[kCount]), int(kFwbcalMaxPoints));
    for (int i = 0; i < count; ++i) {
        // Reading as signed restores negative coordinates: -2 is stored as FE FF and comes back as
        // -2.
        calibration.points.append(QPoint(qFromLittleEndian<qint16>(record.data() + PointOffset(i)),
                                         qFromLittleEndian<qint16>(record.data() + PointOffset(i) + 2)));
    }
    return calibration;
}
