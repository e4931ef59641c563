#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// The input-report layout of a touch controller, measured once from the HID report descriptor
// of one interface. Not a general HID parser: it knows the Generic Desktop, Button and Digitizer
// pages, and counts pages and usages by their low byte only.
//
// A descriptor comes from the device, so it is untrusted: one that would need a field over
// kMaxReportSize bits, more than kMaxReportCount fields in one item, a report longer than
// kMaxReportLength bytes, collections nested deeper than kMaxCollectionDepth, or an item cut
// off by the end of the bytes is rejected. A rejected parser keeps no records and says why in
// Error(); everything else about it (digest, interface number) is as for an accepted one.
class HIDParser2
{
public:
    // The layout of one report id. Positions inside the contact count bits from
    // contactStartPosition; byte offsets count from the report's first byte (its id byte
    // included). -1 means the field was not found.
    struct hidmetrics
    {
        qint32 reportId = -1;
        qint32 contactStartPosition = -1;     // bits, where the first contact collection begins
        qint32 contactReportLength = -1;      // bytes of one contact collection
        qint32 contactsPerReport = 0;         // collections holding a tip switch or a button
        qint32 contactCountPosition = -1;     // byte of the first Contact Count field
        quint8 collectionPage = 0;            // contact kind: 0x0D digitiser, 0x01 generic desktop
        quint8 collectionUsage = 0;           // 0x04 touch screen, 0x02 pen (0x0D) or mouse (0x01)
        quint8 hasMaxContacts = 0;            // this is the Contact Count Maximum feature report
        quint8 applicationPage = 0;           // the top-level collection of the input fields:
        quint8 applicationUsage = 0;          // 0x0D/0x04 touch screen, 0x01/0x02 mouse, ...
        qint32 stylusStart = -1;              // the Contact Identifier field
        qint32 stylusBits = -1;
        qint32 xStart = -1;
        qint32 xBits = -1;
        qint32 yStart = -1;
        qint32 yBits = -1;
        qint32 zStart = -1;                   // Z or Tip Pressure, whichever comes first
        qint32 zBits = -1;
        qint32 maxX = -1;                     // the Logical Maximum when the field was seen
        qint32 maxY = -1;
        qint32 maxZ = -1;
        qint32 tipSwitchPos = -1;             // Tip Switch or the first Button field
        qint32 barrelSwitchPos = -1;
        qint32 eraserSwitchPos = -1;
        qint32 invertSwitchPos = -1;
        qint32 inRangePos = -1;
        qint32 deviceModePosition = -1;       // byte, never above 1
        qint32 deviceIdentifierPosition = -1; // byte, never above 2
        qint32 packetLength = 0;              // bytes of the input report
        qint32 maxContactsLength = 0;         // bytes of the maximum-contacts feature report
        qint32 deviceSettingsLength = 0;      // bytes of the device-settings feature report
        QString reportKind;                   // "input", "maxcontacts", "devicemode" or empty
    };

    // Limits on what a descriptor may ask for; past them it is rejected.
    static constexpr int kMaxReportSize = 32;        // bits of one field
    static constexpr int kMaxReportCount = 12288;    // fields of one main item
    static constexpr int kMaxReportLength = 16384;   // bytes of one report
    static constexpr int kMaxCollectionDepth = 32;   // collections open at once

    // Parses the descriptor bytes of the given USB interface at once. No bytes give no records.
    explicit HIDParser2(int interfaceNumber = 0, const QByteArray &descriptor = QByteArray());
    // Parses the text form: every byte as "0x" and two hexadecimal digits, blanks and line
    // breaks anywhere. See DescriptorFromText.
    HIDParser2(int interfaceNumber, const QString &text);

    // The bytes of the text form. Removes CR, LF and blanks, turns each "0x" into one blank and
    // reads the two characters at offsets 1, 4, 7, ... as one byte each (0 when they are not
    // hexadecimal). Any other separator shifts the bytes that follow it.
    static QByteArray DescriptorFromText(const QString &text);

    // Whether the descriptor was refused as malformed; Error() then holds the reason to log.
    bool IsRejected() const { return !theError.isEmpty(); }
    QString Error() const { return theError; }

    // True when some report carries a tip switch (or a button).
    bool HasSupportedReports() const;
    // The ids of the reports with a tip switch, ascending.
    QList<int> SuppportedReports() const;
    // The first report (ascending id) with both Device Mode and Device Identifier; 0 for none.
    int ReportForDeviceMode() const;
    // The Contact Count Maximum feature report; 0 for none.
    int ReportForMaxContacts() const;

    // A legacy USB macro that sets the device mode to multi-input; empty without such a report.
    QString GetDeviceSettingsAsV5Macro() const;
    // A legacy USB macro that reads the maximum-contacts report; empty without one.
    QString GetMaxCountAsV5Macro() const;

    // The records as a text report for people, lines ended by LF.
    QString Print() const;

    quint32 maxContacts = 0;           // set by the owner only; the parser leaves it at 0
    QString digest;                    // Base64 of the SHA-256 of the descriptor bytes
    QMap<int, hidmetrics> metrics;     // by report id
    int interfaceNumber = 0;

private:
    void Parse(const QByteArray &descriptor);
    const hidmetrics *FirstDeviceSettingsReport() const;
    const hidmetrics *FirstMaxContactsReport() const;

    QString theError;
};
