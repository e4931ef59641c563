/*
 * Moves a device's calibration between its driver settings and its controller's EEPROM. Reading
 * goes from the EEPROM through ReadFwbcalRecord, which verifies the record, to FwbcalUnpack and
 * the settings; saving goes from the settings through FwbcalPack to the EEPROM. Both directions
 * take the start address from the device's protocol and leave their outcome in a status setting.
 */
#include "appkit/eepromcal/frameworkbasedeepromcal.h"

#include "vornapi.h"
#include "vornapiinternal.h"

#include <QByteArray>

namespace {
const char kPoints[] = "calibration_points";
const char kMargin[] = "calibration_margin";
const char kRotation[] = "private.screen_rotation.calibrated.angle";

QByteArray PointSetting(char axis, int point)
{
    // Point 3 on axis 'x' gives "calx3"; points count from 0.
    return "cal" + QByteArray(1, axis) + QByteArray::number(point);
}

bool ReadInt(unsigned char handle, const char* name, int& value)
{
    return HXApiGetSettingAsInt(handle, name, &value) != 0;
}

// The calibration settings; false when one of them cannot be read or the count is not 0..25.
bool ReadCalibration(unsigned char handle, FwbcalCalibration& calibration)
{
    int points = 0;
    // The count is checked before it drives the loop below, which reads two settings for each
    // point.
    if (!ReadInt(handle, kPoints, points) || points < 0 || points > kFwbcalMaxPoints)
        return false;
    if (!ReadInt(handle, kMargin, calibration.margin) || !ReadInt(handle, kRotation, calibration.rotation))
        return false;
    for (int i = 0; i < points; ++i) {
        int x = 0;
        int y = 0;
        if (!ReadInt(handle, PointSetting('x', i).constData(), x) || !ReadInt(handle, PointSetting('y', i).constData(), y))
            return false;
        calibration.points.append(QPoint(x, y));
    }
    return true;
}

void WriteCalibration(unsigned char handle, const FwbcalCalibration& calibration)
{
    // The results of these writes are not looked at, so the read status tells whether the record
    // was good, not whether each setting was stored.
    HXApiSetSettingFromInt(handle, kPoints, int(calibration.points.size()), 1);
    HXApiSetSettingFromInt(handle, kMargin, calibration.margin, 1);
    HXApiSetSettingFromInt(handle, kRotation, calibration.rotation, 1);
    for (int i = 0; i < calibration.points.size(); ++i) {
        HXApiSetSettingFromInt(handle, PointSetting('x', i).constData(), calibration.points.at(i).x(), 1);
        HXApiSetSettingFromInt(handle, PointSetting('y', i).constData(), calibration.points.at(i).y(), 1);
    }
}
}

unsigned char StartAddressFor(const QString& protocol)
{
    if (protocol == QLatin1String("tsharc-usb"))
        return 0x71;
    if (protocol == QLatin1String("ar1xxx-serial") || protocol == QLatin1String("ar1xxx-usb"))
        return 0x80;
    return 0;
}

unsigned char StartAddressForProtocol(unsigned char handle)
{
    return StartAddressFor(HXApiGetSetting(handle, QStringLiteral("eeprom.protocol")));
}

FwbcalStatus ReadFwbcalRecord(unsigned char handle, FwbcalRecord& record)
{
    record.fill(0);
    const unsigned char address = StartAddressForProtocol(handle);
    // Only the first bytes are read here, because the count among them decides how long the stored
    // record is.
    if (!HXApiReadEEPROM(handle, address, kFwbcalCountSize, record.data(), 0))
        return FwbcalStatus::ReadFailed;
    // This check keeps the next read inside the record: 25 points need 26 + 4 × 25 = 126 bytes,
    // exactly its size.
    if (record[0] > kFwbcalMaxPoints)
        return FwbcalStatus::ContentError;
    // Starts at the same address again, so the count is read a second time along with the rest.
    if (!HXApiReadEEPROM(handle, address, uint(FwbcalStoredLength(record[0])), record.data(), 0))
        return FwbcalStatus::ReadFailed;
    // Uses the count from the second read, so slots past it are zeros even if it is smaller than
    // the first one.
    FwbcalClearUnusedPoints(record);
    return FwbcalVerify(record);
}

bool EEPROMExtensionReadSettingsFrameworkBased(unsigned char handle)
{
    FwbcalRecord record;
    const bool ok = ReadFwbcalRecord(handle, record) == FwbcalStatus::Ok;
    // The settings are touched only after every check has passed, so a bad record leaves the
    // present calibration in place.
    if (ok)
        WriteCalibration(handle, FwbcalUnpack(record));
    HXApiSetSettingFromInt(handle, "eeprom.calibration.readstatus", ok ? 1 : 0, 1);
    return ok;
}

void SaveEepromDataFrameworkBased(unsigned char handle)
{
    FwbcalCalibration calibration;
    bool ok = ReadCalibration(handle, calibration);
    if (ok) {
        FwbcalRecord record = FwbcalPack(calibration);
        // Only the used part is written: 4 points take 26 + 16 = 42 bytes. The check byte still
        // holds, as it counts the slots left out as zeros.
        ok = HXApiWriteEEPROM(handle, StartAddressForProtocol(handle), uint(FwbcalStoredLength(calibration.points.size())),
                              record.data(), 6);
    }
    HXApiSetSettingFromInt(handle, "eeprom.calibration.writestatus", ok ? 1 : 0, 1);
}

bool EEPROMExtensionCompleteFrameworkBased(unsigned char handle)
{
    // The outcome can be learned only from the write status setting, as the return value does not
    // carry it.
    SaveEepromDataFrameworkBased(handle);
    return true;
}
