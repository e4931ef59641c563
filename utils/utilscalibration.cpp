// The calibration report of a device, from its settings and from the record in its EEPROM, and
// the read of that record into the settings.

#include "utils/utilscommands.h"
#include "utils/utilsoutput.h"

#include "appkit/eepromcal/frameworkbasedeepromcal.h"
#include "vornapi.h"
#include "vornapiinternal.h"

namespace {
// Lets the report lines be joined with +. Adding a bare int to a string literal would move the
// pointer instead of appending digits.
QByteArray Number(int value)
{
    return QByteArray::number(value);
}

void PrintPoint(int x, int y)
{
    OutLine("          " + Number(x) + "\t\t" + Number(y));
}

void PrintPointsHeading()
{
    OutLine("Points:                   ");
    OutLine("           X\t\t Y");
    OutLine();
}

// Prints what the settings hold, without touching the EEPROM. The point count decides which
// coordinates are asked for: 4 reads calx0 and caly0 up to calx3 and caly3, while a count of 0 or
// less leaves the table empty.
void PrintSettings()
{
    const int rotation = IntSetting(gSelectedDevice, "private.screen_rotation.calibrated.angle", 0);
    const int points = IntSetting(gSelectedDevice, "calibration_points", 2);
    const int margin = IntSetting(gSelectedDevice, "calibration_margin", 10);
    OutLine();
    OutLine("Calibration report");
    OutLine("------------------");
    OutLine();
    OutLine("vorn settings:       ");
    OutLine("-------------------");
    OutLine("Number of points:         " + Number(points));
    OutLine("Rotation when calibrated: " + Number(rotation));
    OutLine("Margin:                   " + Number(margin));
    PrintPointsHeading();
    for (int i = 0; i < points; ++i) {
        const QByteArray index = Number(i);
        PrintPoint(IntSetting(gSelectedDevice, ("calx" + index).constData(), 0),
                   IntSetting(gSelectedDevice, ("caly" + index).constData(), 0));
    }
}

void PrintEepromInformation(const QString& protocol, bool frameworkBased)
{
    OutLine();
    OutLine("EEPROM information:       ");
    OutLine("-------------------");
    OutLine("EEPROM protocol:            " + Local(protocol)
            + (frameworkBased ? "  (Uses EEPROM framework)" : "  (Does not use EEPROM framework)"));
    // The explicit QByteArray is needed because two plain C strings cannot be added, and the
    // parentheses because + binds tighter than the conditional.
    OutLine(QByteArray("EEPROM calibration enabled: ")
            + (IntSetting(gSelectedDevice, "eeprom.calibration_on", 0) != 0 ? "YES" : "NO"));
    OutLine("Last eeprom read status:    " + Number(IntSetting(gSelectedDevice, "eeprom.calibration.readstatus", 0)));
    OutLine("Last eeprom write status:   " + Number(IntSetting(gSelectedDevice, "eeprom.calibration.writestatus", 0)));
}

// Gives null for Ok, so call it for a failed read only. A status added to the enum needs a case
// here, or its failure would have no text.
const char* ReadError(FwbcalStatus status)
{
    switch (status) {
    case FwbcalStatus::ReadFailed:
        return "**EEPROM read failed";
    case FwbcalStatus::ContentError:
        return "**EEPROM read; content error";
    case FwbcalStatus::ChecksumError:
        return "**EEPROM read; checksum error";
    case FwbcalStatus::SchemaError:
        return "**EEPROM read; schema error";
    case FwbcalStatus::Ok:
        break;
    }
    return nullptr;
}

// Takes a record that was read with status Ok. Count, margin and rotation come from the record
// itself, so they can differ from those PrintSettings() shows.
void PrintEepromContent(const FwbcalRecord& record)
{
    const FwbcalCalibration calibration = FwbcalUnpack(record);
    OutLine();
    OutLine();
    OutLine("EEPROM content:          ");
    OutLine("---------------");
    OutLine("Number of points:         " + Number(calibration.points.size()));
    OutLine("Margin:                   " + Number(calibration.margin));
    OutLine("Rotation when calibrated: " + Number(calibration.rotation));
    PrintPointsHeading();
    for (const QPoint& point : calibration.points)
        PrintPoint(point.x(), point.y());
}
}

// Goes as far as the device allows: without a protocol it ends after the settings, and with one
// outside the framework after the EEPROM information, both with 0. A failed read returns -1, but
// the parts before it are already printed.
int DoCalibReport(const Words& words)
{
    if (!WordCountIs(words, 1) || !SelectedDeviceFound())
        return -1;
    PrintSettings();
    const QString protocol = BufferSetting(gSelectedDevice, "eeprom.protocol", 1024);
    if (protocol.isEmpty())
        return 0;
    const bool frameworkBased = IsFrameworkBased(protocol.toLower());
    PrintEepromInformation(protocol, frameworkBased);
    if (!frameworkBased)
        return 0;
    FwbcalRecord record;
    const FwbcalStatus status = ReadFwbcalRecord(gSelectedDevice, record);
    if (status != FwbcalStatus::Ok) {
        ErrLine(ReadError(status));
        return -1;
    }
    PrintEepromContent(record);
    return 0;
}

// Checks the settings before it asks for the read, so each reason to refuse has its own message
// and returns -1 with no read attempted.
int DoReadEEPROMCal(const Words& words)
{
    if (!WordCountIs(words, 1))
        return -1;
    const QString protocol = HXApiGetSetting(gSelectedDevice, QStringLiteral("eeprom.protocol"));
    if (protocol.isEmpty()) {
        ErrLine("Device does not support an eeprom protocol");
        return -1;
    }
    // toInt() gives 0 for empty or non-numeric text as well, so a setting without a usable number
    // counts as not enabled.
    if (HXApiGetSetting(gSelectedDevice, QStringLiteral("eeprom.calibration_on")).toInt() == 0) {
        ErrLine("EEPROM calibration not enabled");
        return -1;
    }
    if (!IsFrameworkBased(protocol)) {
        ErrLine("eeprom protocol not supported by calibration framework");
        return -1;
    }
    if (!EEPROMExtensionReadSettingsFrameworkBased(gSelectedDevice)) {
        ErrLine("Read Failed");
        return -1;
    }
    return 0;
}
