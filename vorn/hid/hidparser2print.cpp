// HIDParser2::Print: the records of a parsed descriptor as a report for people.

#include "vorn/hid/hidparser2.h"

namespace {

using Record = HIDParser2::hidmetrics;

// Pairs a label with a pointer to a member of the record, so that one loop can print fields that
// differ only in name. The pointer type admits qint32 members only.
struct FieldLine
{
    const char *label;   // 25 characters, the value follows directly
    qint32 Record::*field;
};

// The order here is the order of the printed lines. Values are printed raw, so a position still at
// -1, which the report walk treats as not yet measured, shows as -1.
const FieldLine kContactFields[] = {
    {"  Contact Start Position ", &Record::contactStartPosition},
    {"  Contact Report Length  ", &Record::contactReportLength},
    {"  Contacts Per Report    ", &Record::contactsPerReport},
    {"  Contact Count Position ", &Record::contactCountPosition},
    {"  Packet Length          ", &Record::packetLength},
    {"  Stylus Start           ", &Record::stylusStart},
    {"  Stylus Bits            ", &Record::stylusBits},
    {"  X Start                ", &Record::xStart},
    {"  X Bits                 ", &Record::xBits},
    {"  Y Start                ", &Record::yStart},
    {"  Y Bits                 ", &Record::yBits},
    {"  Z Start                ", &Record::zStart},
    {"  Z Bits                 ", &Record::zBits},
    {"  Max X                  ", &Record::maxX},
    {"  Max Y                  ", &Record::maxY},
    {"  Max Z                  ", &Record::maxZ},
    {"  Tip switch pos         ", &Record::tipSwitchPos},
    {"  Barrel switch pos      ", &Record::barrelSwitchPos},
    {"  Eraser switch pos      ", &Record::eraserSwitchPos},
    {"  Invert switch pos      ", &Record::invertSwitchPos},
    {"  In range pos           ", &Record::inRangePos},
};

// The name of a contact kind the report describes; empty for kinds it leaves out.
QString ContactKindName(const Record &record)
{
    // The walk stores Pointer (0x01/0x01) and Finger (0x0D/0x22) contacts under 0x0D/0x04, so
    // these are named as touch screens too.
    if (record.collectionPage == 0x0D && record.collectionUsage == 0x04)
        return QStringLiteral("Digitiser: Touch-Screen");
    if (record.collectionPage == 0x0D && record.collectionUsage == 0x02)
        return QStringLiteral("Digitiser: Pen");
    if (record.collectionPage == 0x01 && record.collectionUsage == 0x02)
        return QStringLiteral("Generic: Mouse");
    return QString();
}

void AppendHead(QString &text, const Record &record, const QString &type)
{
    // The separator lines hold 32 spaces and are not empty, which matters to code that compares or
    // splits the text.
    const QString blanks(32, QLatin1Char(' '));
    text += blanks + QLatin1Char('\n');
    text += QStringLiteral("Report ID: %1\n").arg(record.reportId);
    text += blanks + QLatin1Char('\n');
    text += QStringLiteral("  Report Type            ") + type + QLatin1Char('\n');
}

void AppendMacroBlock(QString &text, const Record &record, const QString &type, const QString &macro)
{
    AppendHead(text, record, type);
    text += QLatin1Char('\n');
    text += QStringLiteral("    V5 Macro ") + macro + QLatin1Char('\n');
}

} // namespace

// Each record adds from zero to three blocks, in the fixed order device settings, maximum
// contacts, contact fields. With no records the result is the title alone.
QString HIDParser2::Print() const
{
    QString text = QStringLiteral("          VORN HID Parser Report\n"
                                  "          ~~~~~~~~~~~~~~~~~~~~~~\n");
    for (const Record &record : metrics) {
        // Positions count from 0, so 0 means found. Device mode and device identifier must both
        // have been measured in the same report.
        if (record.deviceModePosition >= 0 && record.deviceIdentifierPosition >= 0)
            AppendMacroBlock(text, record, QStringLiteral("Feature: Device Settings"), GetDeviceSettingsAsV5Macro());
        if (record.hasMaxContacts)
            AppendMacroBlock(text, record, QStringLiteral("Feature: Max Contacts"), GetMaxCountAsV5Macro());
        const QString kind = ContactKindName(record);
        // A contact may start at bit 0 when its report has no id byte; after an id byte it starts
        // at bit 8 or later. A kind without a name drops the block even if its contact was
        // measured.
        if (record.contactStartPosition >= 0 && !kind.isEmpty()) {
            AppendHead(text, record, kind);
            // Member access binds tighter than the pointer-to-member operator, so this reads
            // record.*(line.field).
            for (const FieldLine &line : kContactFields)
                text += QLatin1String(line.label) + QString::number(record.*line.field) + QLatin1Char('\n');
        }
    }
    return text;
}
