#pragma once

// The IOHID records of the generators for macOS 10.6 to 10.9: one layout per release, which
// differ in the header (10.6 to 10.8 carry the timestamp, 10.7 on a kind byte) and so in where
// the payload starts, and in the records' sizes. Contact, hand, velocity, scroll and vendor
// records are otherwise the same words in the same order.

#include "vorn-gestures/output/generators/gestureeventframe.h"

#include <QMap>

struct RecordLayout
{
    int payload;          // offset of the first payload word
    bool timestamped;     // u64 timestamp at 8, options at 16; else options at 8
    int kindOffset;       // the kind byte; -1 for none
    int contactSize;
    int velocitySize;     // velocity and scroll records
    int handSize;
    int vendorSize;
    quint32 contactWord;  // the constant after the contact's first id: 34, or 2 in 10.9
    int secondIdOffset;   // the contact's second id is id + this: 2 in 10.6, else 3
    int pressureOffset;   // of the contact's pressure from the payload: 40 in 10.6, else 36
};

extern const RecordLayout kRecordLayout10_6;
extern const RecordLayout kRecordLayout10_7;
extern const RecordLayout kRecordLayout10_8;
extern const RecordLayout kRecordLayout10_9;

// The sums of a step's contact records that the hand record carries.
struct ContactSummary
{
    qint32 sumX = 0;
    qint32 sumY = 0;
    quint32 optionsOr = 0;   // of the contacts whose second id is not 0
    quint32 eventMaskOr = 0;
};

HidRecord layoutHeader(const RecordLayout& layout, int size, int type, quint32 options, quint8 kind,
                       quint64 timestamp);
// One contact: options 0x30001 down or moved, 1 up; event mask 34 down, 4 moved, 3 up.
HidRecord layoutContactRecord(const RecordLayout& layout, int id, const HXStylus& contact, quint64 timestamp);
// A velocity (type 9) or scroll (type 6) record: x and y as 16.16, then 0.
HidRecord layoutXYRecord(const RecordLayout& layout, int type, quint32 options, quint8 kind, double x, double y,
                         quint64 timestamp);
// The hand record of 10.7 to 10.9: the contacts' options with 2, their mean position (0 without
// contacts), the hand mask, 35, 1, the gesture value and the contacts' event masks.
HidRecord layoutHandRecord(const RecordLayout& layout, const ContactSummary& summary, int count, quint32 handMask,
                           quint32 gestureValue, quint64 timestamp);
HidRecord layoutVendorRecord(const RecordLayout& layout, quint64 deviceId);
// The hand mask of 10.7 to 10.9 from the moving contacts and the step's type.
quint32 handMask(const TouchMap& touches, int type, int lastBuiltType, const OSX_GestureData& data);
// The gesture value of the hand record: 260 after or at a begin event, 44 at or after an end event, else 4.
quint32 handGestureValue(int type, int lastBuiltType);

class ContactRecordWriter;

// The records of a 10.7 to 10.9 event: the hand record, the contacts with their velocity records
// (none for the end of a dock swipe), the gesture's records and the vendor record.
QList<HidRecord> layeredEventRecords(const RecordLayout& layout, ContactRecordWriter& contacts, const TouchMap& touches,
                                     quint64 timestamp, int type, int lastBuiltType, const OSX_GestureData& data,
                                     const QList<HidRecord>& gestureRecords);

// The contact records of a step in ascending contact id, with a velocity record after each moving
// contact when asked for; keeps each contact's last position for the next step's velocity.
class ContactRecordWriter
{
public:
    void append(const RecordLayout& layout, QList<HidRecord>& records, ContactSummary& summary,
                const TouchMap& touches, quint64 timestamp, bool velocities);

private:
    QMap<int, float> theLastContactX;
    QMap<int, float> theLastContactY;
};
