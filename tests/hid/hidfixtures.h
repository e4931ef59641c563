#pragma once

// Touch controllers described once, as data, for the parser tests and the decoding tests:
// hand-written descriptors of each kind of device, and the recorded descriptors of real
// controllers in tests/hid/data with the layout each one states.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

namespace hidfixtures {

// Where one input report puts its contacts, as the descriptor states it. Bit positions of the
// fields count from the start of the contact; -1: the report has no such field.
struct ContactLayout
{
    int reportId;
    int contactStart;      // bit offset of the first contact in the report, id byte included
    int contactLength;     // bytes per contact
    int contacts;          // contacts per report
    int countPosition;     // byte of Contact Count, -1 without one
    int tipSwitch;         // Tip Switch, or the first button of a mouse
    int idStart;           // Contact Identifier
    int idBits;
    int xStart;
    int xBits;
    int yStart;
    int yBits;
    int packetLength;      // bytes of the whole report, id byte included
};

struct Device
{
    QString name;
    QByteArray descriptor;
    QList<ContactLayout> reports;   // every report with a tip switch, ascending id
    int maxContactsReport = 0;      // the Contact Count Maximum feature report, 0 for none
    int deviceModeReport = 0;       // the Device Mode feature report, 0 for none
};

// A descriptor written as hexadecimal pairs ("05 0d 09 04 ..."), blanks and line breaks
// anywhere. Empty, and ok false, when a word is not one hexadecimal byte.
QByteArray BytesFromHex(const QString &hex, bool *ok = nullptr);

// The hand-written devices: the single-finger screen with a maximum-contacts report, a
// single-touch screen, a ten-contact parallel screen, a two-slot hybrid screen, a pen, a boot
// mouse, and a mouse beside a two-contact touch screen of 2000 x 1000 in one descriptor.
Device SingleFinger();
Device SingleTouch();
Device ParallelTen();
Device HybridTwoOfFive();
Device Pen();
Device BootMouse();
Device MouseAndTouch();
QList<Device> HandWrittenDevices();

// The recorded controllers; the descriptor is read from tests/hid/data. A file that cannot be
// read gives an empty descriptor, which the parser tests report.
QList<Device> RecordedDevices();
// The folder of the recorded .hex files.
QString RecordedDataDir();

} // namespace hidfixtures

Q_DECLARE_METATYPE(hidfixtures::Device)
