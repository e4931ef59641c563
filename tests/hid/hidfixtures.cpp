#include "hidfixtures.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace hidfixtures {

QByteArray BytesFromHex(const QString &hex, bool *ok)
{
    QByteArray bytes;
    const QStringList words = hex.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        bool byteOk = false;
        const uint value = word.toUInt(&byteOk, 16);
        if (!byteOk || word.size() != 2 || value > 0xFF) {
            if (ok)
                *ok = false;
            return QByteArray();
        }
        bytes.append(static_cast<char>(value));
    }
    if (ok)
        *ok = true;
    return bytes;
}

namespace {

// One finger of the parallel screen: tip switch and 7 filler bits, contact identifier,
// X and Y of 16 bits.
const char kParallelFinger[] =
    "05 0D 09 22 A1 02"           // Usage Page (Digitizer), Usage (Finger), Collection (Logical)
    " 09 42 15 00 25 01 75 01 95 01 81 02"   // Tip Switch, 1 bit
    " 95 07 81 03"                // 7 constant bits
    " 09 51 25 7F 75 08 95 01 81 02"         // Contact Identifier, 8 bits
    " 05 01 26 FF 7F 75 10 09 30 81 02 09 31 81 02"  // X, Y: 16 bits, 0..32767
    " C0";

// One finger of the hybrid screen: tip switch, in range, 6 filler bits, contact identifier,
// X and Y of 16 bits.
const char kHybridFinger[] =
    "05 0D 09 22 A1 02"
    " 09 42 09 32 15 00 25 01 75 01 95 02 81 02"   // Tip Switch, In Range
    " 95 06 81 03"
    " 09 51 25 0F 75 08 95 01 81 02"
    " 05 01 26 FF 0F 75 10 09 30 09 31 95 02 81 02"  // X, Y in one item: 0..4095
    " C0";

QString Repeat(const char *block, int times)
{
    QStringList blocks;
    for (int i = 0; i < times; ++i)
        blocks.append(QString::fromLatin1(block));
    return blocks.join(QLatin1Char(' '));
}

Device HandWritten(const QString &name, const QString &hex, const QList<ContactLayout> &reports,
                   int maxContactsReport, int deviceModeReport)
{
    return Device{name, BytesFromHex(hex), reports, maxContactsReport, deviceModeReport};
}

// The device-settings collection of a Windows-style touch screen: report 3, Device Mode and
// Device Identifier in one Feature item.
const char kDeviceSettings[] =
    "05 0D 09 0E A1 01 85 03 09 23 A1 02"   // Device Configuration, report 3, Device Settings
    " 09 52 09 53 15 00 25 0A 75 08 95 02 B1 02"   // Device Mode, Device Identifier
    " C0 C0";

} // namespace

Device SingleFinger()
{
    return HandWritten(QStringLiteral("single finger"),
                       QStringLiteral("05 0D 09 04 A1 01 85 01 09 22 A1 02 09 42 15 00 25 01 75 01 95 01 81 02"
                                      " 95 07 81 03 09 51 75 08 95 01 81 02 05 01 26 FF 0F 75 10 09 30 81 02"
                                      " 09 31 81 02 C0 05 0D 09 54 25 7F 75 08 95 01 81 02 85 02 09 55 25 0A"
                                      " B1 02 C0"),
                       {{1, 8, 6, 1, 7, 0, 8, 8, 16, 16, 32, 16, 8}}, 2, 0);
}

Device SingleTouch()
{
    return HandWritten(QStringLiteral("single touch"),
                       QStringLiteral("05 0D 09 04 A1 01 85 01"          // Touch Screen, report 1
                                      " 09 22 A1 00"                     // Finger, Collection (Physical)
                                      " 09 42 09 32 15 00 25 01 75 01 95 02 81 02"   // Tip Switch, In Range
                                      " 95 06 81 03"
                                      " 05 01 09 30 09 31 26 FF 7F 75 10 95 02 81 02"  // X, Y
                                      " C0 C0"),
                       {{1, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6}}, 0, 0);
}

Device ParallelTen()
{
    const QString hex = QStringLiteral("05 0D 09 04 A1 01 85 01 ") + Repeat(kParallelFinger, 10)
                        + QStringLiteral(" 05 0D 09 54 25 7F 75 08 95 01 81 02"   // Contact Count
                                         " 85 02 09 55 25 0A B1 02"                // Contact Count Maximum
                                         " C0 ")
                        + QString::fromLatin1(kDeviceSettings);
    return HandWritten(QStringLiteral("parallel ten"), hex,
                       {{1, 8, 6, 10, 61, 0, 8, 8, 16, 16, 32, 16, 62}}, 2, 3);
}

Device HybridTwoOfFive()
{
    // The count comes first, so the contacts start after it; the device can track five contacts
    // but sends two a report.
    const QString hex = QStringLiteral("05 0D 09 04 A1 01 85 04"
                                       " 09 54 15 00 25 05 75 08 95 01 81 02 ")   // Contact Count
                        + Repeat(kHybridFinger, 2)
                        + QStringLiteral(" 05 0D 85 05 09 55 25 05 75 08 95 01 B1 02 C0");
    return HandWritten(QStringLiteral("hybrid two of five"), hex,
                       {{4, 16, 6, 2, 1, 0, 8, 8, 16, 16, 32, 16, 14}}, 5, 0);
}

Device Pen()
{
    return HandWritten(QStringLiteral("pen"),
                       QStringLiteral("05 0D 09 02 A1 01 85 06"          // Pen, report 6
                                      " 09 20 A1 00"                     // Stylus, Collection (Physical)
                                      " 09 42 09 44 09 45 09 3C 09 32 15 00 25 01 75 01 95 05 81 02"
                                      " 95 03 81 03"                     // tip, barrel, eraser, invert, in range
                                      " 05 01 09 30 26 20 4E 75 10 95 01 81 02"   // X 0..20000
                                      " 09 31 26 98 3A 81 02"            // Y 0..15000
                                      " 05 0D 09 30 26 FF 03 81 02"      // Tip Pressure 0..1023
                                      " C0 C0"),
                       {{6, 8, 7, 1, -1, 0, -1, -1, 8, 16, 24, 16, 8}}, 0, 0);
}

Device BootMouse()
{
    // No Report ID: report 0 has no id byte.
    return HandWritten(QStringLiteral("boot mouse"),
                       QStringLiteral("05 01 09 02 A1 01 09 01 A1 00"   // Mouse, Pointer, Physical
                                      " 05 09 19 01 29 03 15 00 25 01 95 03 75 01 81 02"   // 3 buttons
                                      " 95 01 75 05 81 03"
                                      " 05 01 09 30 09 31 15 81 25 7F 75 08 95 02 81 06"   // relative X, Y
                                      " C0 C0"),
                       {{0, 0, 3, 1, -1, 0, -1, -1, 8, 8, 16, 8, 3}}, 0, 0);
}

Device MouseAndTouch()
{
    const char finger[] = "05 0D 09 22 A1 02 09 42 15 00 25 01 75 01 95 01 81 02 95 07 81 03"
                          " 09 51 25 7F 75 08 95 01 81 02"
                          " 05 01 09 30 26 D0 07 75 10 95 01 81 02"   // X 0..2000
                          " 09 31 26 E8 03 81 02 C0";                 // Y 0..1000
    return HandWritten(QStringLiteral("mouse and touch"),
                       QStringLiteral("05 01 09 02 A1 01 85 01 09 01 A1 00"   // Mouse, report 1, Pointer
                                      " 05 09 19 01 29 03 15 00 25 01 95 03 75 01 81 02"
                                      " 95 01 75 05 81 03"
                                      " 05 01 09 30 09 31 15 81 25 7F 75 08 95 02 81 06"   // relative X, Y
                                      " C0 C0"
                                      " 05 0D 09 04 A1 01 85 02 ")   // Touch Screen, report 2
                           + Repeat(finger, 2)
                           + QStringLiteral(" 05 0D 09 54 25 7F 75 08 95 01 81 02 C0"),   // Contact Count
                       {{1, 8, 3, 1, -1, 0, -1, -1, 8, 8, 16, 8, 4}, {2, 8, 6, 2, 13, 0, 8, 8, 16, 16, 32, 16, 14}},
                       0, 0);
}

QList<Device> HandWrittenDevices()
{
    return {SingleFinger(), SingleTouch(), ParallelTen(), HybridTwoOfFive(), Pen(), BootMouse(), MouseAndTouch()};
}

QString RecordedDataDir()
{
    return QStringLiteral(VORN_HID_DATA_DIR);
}

namespace {

struct Recorded
{
    const char *file;   // without ".hex"
    int maxContactsReport;
    int deviceModeReport;
    QList<ContactLayout> reports;
};

// Read from the descriptor bytes against the HID usage tables. Mouse collections of touch
// screens count their first button as the tip switch.
const QList<Recorded> &RecordedTable()
{
    static const QList<Recorded> table = {

        {"3m_0596_0500", 18, 17, {{1, 8, 6, 1, -1, 0, -1, -1, 16, 16, 32, 16, 64},
             {16, 8, 6, 10, 61, 0, 8, 8, 16, 16, 32, 16, 62}}},
        {"advanced_silicon_04e8_2084", 68, 0, {{1, 8, 5, 10, 53, 0, 3, 5, 8, 16, 24, 16, 54}}},
        {"advanced_silicon_2149_2306", 68, 0, {{1, 8, 5, 5, 28, 0, 3, 5, 8, 16, 24, 16, 29}}},
        {"advanced_silicon_2149_231c", 68, 0, {{1, 8, 5, 5, 28, 0, 3, 5, 8, 16, 24, 16, 29}}},
        {"atmel_03eb_211c", 2, 0, {{1, 8, 5, 1, -1, 0, 3, 5, 8, 16, 24, 16, 6}}},
        // Its stylus report 3 sits in an application collection of undefined usage (0x00) where
        // its sibling 840b says Pen: the parser knows no contact kind for it and leaves it out.
        {"atmel_03eb_8409", 2, 0, {{1, 8, 11, 5, 58, 0, 3, 5, 8, 16, 40, 16, 59}}},
        {"atmel_03eb_840b", 2, 0, {{1, 8, 11, 5, 58, 0, 3, 5, 8, 16, 40, 16, 59},
             {3, 8, 10, 1, -1, 0, -1, -1, 8, 16, 40, 16, 11}}},
        {"cando_2087_0a02", 2, 0, {{1, 8, 6, 2, 13, 0, 8, 8, 16, 16, 32, 16, 14}}},
        {"cando_2087_0b03", 2, 0, {{1, 8, 6, 2, 13, 0, 8, 8, 16, 16, 32, 16, 14}}},
        {"data_modul_7374_1252", 2, 0, {{1, 8, 5, 1, -1, 0, 3, 5, 8, 16, 24, 16, 6}}},
        {"dell_06cb_75db", 8, 0, {{2, 8, 3, 1, -1, 0, -1, -1, 8, 8, 16, 8, 4},
             {3, 8, 5, 3, 18, 1, 2, 3, 8, 16, 24, 16, 20}}},
        {"egalax_capacitive_0eef_7224", 4, 5, {{1, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6},
             {2, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6},
             {4, 8, 5, 1, -1, 0, 2, 5, 8, 16, 24, 16, 6}}},
        {"egalax_capacitive_0eef_790a", 6, 5, {{1, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6},
             {6, 16, 10, 5, 1, 0, 8, 8, 16, 16, 32, 16, 56}}},
        {"elan_04f3_3045", 2, 0, {{1, 8, 8, 1, -1, 0, -1, -1, 8, 8, 16, 8, 9},
             {4, 8, 5, 1, 8, 1, 4, 4, 8, 16, 24, 16, 14}}},
        {"flatfrog_25b5_0002", 6, 3, {{5, 8, 10, 20, 205, 0, 8, 8, 16, 16, 32, 16, 206}}},
        {"focaltech_10c4_81b9", 2, 0, {{1, 8, 6, 5, 31, 0, 8, 8, 16, 16, 32, 16, 32}}},
        {"irmtouch_23c9_5666", 10, 0, {{10, 8, 10, 6, 61, 0, 8, 8, 16, 16, 32, 16, 62}}},
        {"irtouch_6615_0070", 3, 2, {{16, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6},
             {32, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6},
             {48, 8, 6, 2, 13, 0, 8, 8, 16, 16, 32, 16, 14}}},
        {"irtouch_6615_0081", 3, 2, {{16, 8, 14, 1, -1, 88, -1, -1, 40, 16, 56, 16, 15},
             {48, 48, 13, 3, 45, 88, 0, 8, 8, 16, 24, 16, 47}}},
        {"lg_1fd2_0064", 8, 7, {{1, 8, 6, 2, 13, 0, 8, 8, 16, 16, 32, 16, 14},
             {3, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6}}},
        {"lumio_202e_0007", 0, 0, {{0, 0, 8, 1, -1, 0, 48, 16, 16, 16, 32, 16, 8}}},
        {"n_trig_1b96_0c01", 4, 0, {{1, 8, 9, 1, -1, 1, -1, -1, 8, 16, 24, 16, 10},
             {2, 8, 3, 1, -1, 0, -1, -1, 8, 8, 16, 8, 4},
             {3, 24, 19, 10, 193, 0, 8, 16, 24, 16, 56, 16, 198}}},
        {"n_trig_1b96_0f00", 4, 0, {{1, 8, 9, 1, -1, 1, -1, -1, 8, 16, 24, 16, 10},
             {2, 8, 3, 1, -1, 0, -1, -1, 8, 8, 16, 8, 4},
             {3, 24, 19, 2, 41, 0, 8, 16, 24, 16, 56, 16, 46}}},
        {"pqlabs_1ef1_0001", 2, 3, {{1, 8, 6, 4, 25, 0, 8, 8, 16, 16, 32, 16, 26},
             {4, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6}}},
        {"quanta_0408_3000", 2, 0, {{1, 8, 6, 2, 13, 0, 8, 8, 16, 16, 32, 16, 14}}},
        {"quanta_0408_3008", 2, 12, {{1, 8, 6, 2, 13, 0, 8, 8, 16, 16, 32, 16, 14},
             {13, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6}}},
        {"rafi_05bd_0107", 2, 3, {{1, 8, 6, 10, 61, 0, 8, 8, 16, 16, 32, 16, 62},
             {5, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6}}},
        {"rndplus_2512_5003", 8, 7, {{2, 8, 10, 6, 61, 0, 8, 8, 16, 16, 32, 16, 62},
             {3, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6}}},
        {"touchpadxps9360", 8, 0, {{2, 8, 3, 1, -1, 0, -1, -1, 8, 8, 16, 8, 4},
             {3, 8, 5, 5, 28, 1, 2, 3, 8, 16, 24, 16, 30}}},
        {"zytronic_14c8_0006", 2, 3, {{1, 8, 6, 10, 61, 0, 8, 8, 16, 16, 32, 16, 62},
             {4, 8, 5, 1, -1, 0, -1, -1, 8, 16, 24, 16, 6}}},
    };
    return table;
}

} // namespace

QList<Device> RecordedDevices()
{
    QList<Device> devices;
    for (const Recorded &entry : RecordedTable()) {
        const QString name = QString::fromLatin1(entry.file);
        QFile file(RecordedDataDir() + QLatin1Char('/') + name + QStringLiteral(".hex"));
        QByteArray descriptor;
        if (file.open(QIODevice::ReadOnly))
            descriptor = BytesFromHex(QString::fromLatin1(file.readAll()));
        devices.append(Device{name, descriptor, entry.reports, entry.maxContactsReport, entry.deviceModeReport});
    }
    return devices;
}

} // namespace hidfixtures
