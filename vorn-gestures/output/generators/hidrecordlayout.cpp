/*
 * Turns one step's contacts into the byte records of a macOS 10.6 to 10.9 gesture event, with a
 * RecordLayout supplying the offsets and sizes that differ between releases. layoutHeader writes
 * the common start, and the other layout functions put their words behind it, counted from the
 * payload offset. ContactRecordWriter::append builds the contact records and at the same time adds
 * up the ContactSummary that the hand record needs. For 10.7 to 10.9, layeredEventRecords joins
 * these parts into the finished list: hand record, contacts, gesture records, vendor record.
 */
#include "vorn-gestures/output/generators/hidrecordlayout.h"

namespace {
// Factors from a contact's position change between two steps to its velocity value; the elapsed
// time plays no part. In x the product is about 1189.9, so a move of 0.01 gives about 11.9.
constexpr double kVelocityScaleX = 47.386146545410156 * 8.369999885559082 * 3;
constexpr double kVelocityScaleY = 29.61634063720703 * 8.369999885559082 * 3;
}

//                                      payload ts   kind contact velocity hand vendor word id pressure
const RecordLayout kRecordLayout10_6 = {20, true, -1, 96, 0, 96, 72, 34, 2, 40};
const RecordLayout kRecordLayout10_7 = {24, true, 20, 96, 40, 96, 80, 34, 3, 36};
const RecordLayout kRecordLayout10_8 = {32, true, 20, 104, 48, 104, 88, 34, 3, 36};
// A contact record's last word starts at payload + 68, so contactSize must be at least payload +
// 72. Here that is 16 + 72 = 88, with no byte to spare.
const RecordLayout kRecordLayout10_9 = {16, false, 12, 88, 28, 88, 68, 2, 3, 36};

HidRecord layoutHeader(const RecordLayout& layout, int size, int type, quint32 options, quint8 kind,
                       quint64 timestamp)
{
    HidRecord record(size);
    record.u32(0, quint32(size)).u32(4, quint32(type));
    if (layout.timestamped)
        record.u64(8, timestamp).u32(16, options);
    else
        record.u32(8, options);
    // Without this test the -1 of 10.6 would be used as a write offset.
    if (layout.kindOffset >= 0)
        record.u8(layout.kindOffset, kind);
    return record;
}

HidRecord layoutContactRecord(const RecordLayout& layout, int id, const HXStylus& contact, quint64 timestamp)
{
    quint32 options = 0, mask = 0;
    // In another state the contact still gets a record, with options and event mask both 0.
    switch (contact.state) {
    case HXStylusDown: options = 0x00030001; mask = 34; break;
    case HXStylusMoved: options = 0x00030001; mask = 4; break;
    case HXStylusUp: options = 1; mask = 3; break;
    default: break;
    }
    HidRecord record = layoutHeader(layout, layout.contactSize, kHidDigitizer, options, 0, timestamp);
    const int p = layout.payload;
    record.i32(p, toFixed16(contact.position.x)).i32(p + 4, toFixed16(contact.position.y)).i32(p + 8, 0);
    record.u32(p + 12, quint32(id + 4)).u32(p + 16, layout.contactWord);
    record.u32(p + 20, quint32(id + layout.secondIdOffset)).u32(p + 24, mask);
    // A pressure of -1 is written as 1.0, which is 65536 in 16.16.
    record.i32(p + layout.pressureOffset, toFixed16(contact.pressure == -1 ? 1.0 : contact.pressure));
    record.i32(p + 44, toFixed16(90.0)).u32(p + 48, 2);
    if (contact.state != HXStylusUp) {
        record.i32(p + 52, toFixed16(0.5)).i32(p + 56, toFixed16(0.25));
        record.i32(p + 64, toFixed16(6.5)).i32(p + 68, toFixed16(6.0));
    }
    return record;
}

HidRecord layoutXYRecord(const RecordLayout& layout, int type, quint32 options, quint8 kind, double x, double y,
                         quint64 timestamp)
{
    HidRecord record = layoutHeader(layout, layout.velocitySize, type, options, kind, timestamp);
    record.i32(layout.payload, toFixed16(x)).i32(layout.payload + 4, toFixed16(y)).i32(layout.payload + 8, 0);
    return record;
}

HidRecord layoutHandRecord(const RecordLayout& layout, const ContactSummary& summary, int count, quint32 handMask,
                           quint32 gestureValue, quint64 timestamp)
{
    // The sums are already 16.16, so the integer mean needs no conversion: contacts at 0.25 and
    // 0.75 add up to 16384 + 49152 = 65536, and half of that is 32768, or 0.5.
    HidRecord record = layoutHeader(layout, layout.handSize, kHidDigitizer, summary.optionsOr | 2, 0, timestamp);
    const int p = layout.payload;
    // Without contacts the mean position is 0, not a division by zero.
    record.i32(p, count == 0 ? 0 : summary.sumX / count).i32(p + 4, count == 0 ? 0 : summary.sumY / count);
    record.u32(p + 12, handMask).u32(p + 16, 35).u32(p + 20, 1).u32(p + 24, gestureValue);
    record.u32(p + 28, summary.eventMaskOr);
    return record;
}

HidRecord layoutVendorRecord(const RecordLayout& layout, quint64 deviceId)
{
    HidRecord record = layoutHeader(layout, layout.vendorSize, 1, 0, 1, 0);
    const int p = layout.payload;
    record.u16(p, 0xFF00).u16(p + 2, 0x1777).u32(p + 4, 1).u32(p + 8, 40).u64(p + 12, deviceId);
    return record;
}

quint32 handMask(const TouchMap& touches, int type, int lastBuiltType, const OSX_GestureData& data)
{
    int moved = 0;
    for (const HXStylus& contact : touches)
        moved += contact.state == HXStylusMoved ? 1 : 0;
    // The count of moving contacts gives only the default. The tests below replace the whole mask
    // rather than add bits, and the last one wins, so an end step overrides the scroll and zoom
    // masks.
    quint32 mask = moved == 0 ? 0x00400000 : moved == 1 ? 0x00400002 : moved == 2 ? 0x0040000C : 0x0040001C;
    if (isTypeOrItsBegin(kHidScroll, type, data))
        mask = 0x000F0002;
    else if (isTypeOrItsBegin(kHidRotation, type, data) || isTypeOrItsBegin(kHidZoom, type, data))
        mask = 0x00F00002;
    if (type == kHidEndGesture || lastBuiltType == kHidEndGesture)
        mask = 0x20000002;
    return mask;
}

quint32 handGestureValue(int type, int lastBuiltType)
{
    // Begin is tested before end, so an end step built right after a begin step still yields 260.
    if (type == kHidBeginGesture || lastBuiltType == kHidBeginGesture)
        return 260;
    if (type == kHidEndGesture || lastBuiltType == kHidEndGesture)
        return 44;
    return 4;
}

void ContactRecordWriter::append(const RecordLayout& layout, QList<HidRecord>& records, ContactSummary& summary,
                                 const TouchMap& touches, quint64 timestamp, bool velocities)
{
    for (auto entry = touches.cbegin(); entry != touches.cend(); ++entry) {
        const int id = entry.key();
        const HXStylus& contact = *entry;
        const HidRecord record = layoutContactRecord(layout, id, contact, timestamp);
        records.append(record);
        // The velocity must be worked out before the position is stored below, or the difference
        // would be 0 each time. A contact with no stored position still gets a velocity record,
        // with both values 0.
        if (contact.state == HXStylusMoved && velocities) {
            double dx = 0, dy = 0;
            if (theLastContactX.contains(id) && theLastContactY.contains(id)) {
                dx = contact.position.x - double(theLastContactX.value(id));
                dy = contact.position.y - double(theLastContactY.value(id));
            }
            records.append(layoutXYRecord(layout, kHidVelocity, 0, 2, dx * kVelocityScaleX, dy * kVelocityScaleY,
                                          timestamp));
        }
        // A lifted contact leaves its stored position as it was; a later down with the same id
        // overwrites it.
        if (contact.state == HXStylusDown || contact.state == HXStylusMoved) {
            theLastContactX.insert(id, float(contact.position.x));
            theLastContactY.insert(id, float(contact.position.y));
        }
        // Reads back what layoutHeader wrote, so the offset has to follow the same timestamped
        // rule.
        const quint32 options = record.readU32(layout.timestamped ? 16 : 8);
        if (id + layout.secondIdOffset != 0)
            summary.optionsOr |= options;
        // The event mask sits at payload + 24. One contact down and one moved give 34 | 4 = 38.
        summary.eventMaskOr |= record.readU32(layout.payload + 24);
        summary.sumX += toFixed16(contact.position.x);
        summary.sumY += toFixed16(contact.position.y);
    }
}

QList<HidRecord> layeredEventRecords(const RecordLayout& layout, ContactRecordWriter& contacts, const TouchMap& touches,
                                     quint64 timestamp, int type, int lastBuiltType, const OSX_GestureData& data,
                                     const QList<HidRecord>& gestureRecords)
{
    const HidRecord vendor = layoutVendorRecord(layout, defaultMultitouchDeviceID());
    QList<HidRecord> contactRecords;
    ContactSummary summary;
    // This must run before the hand record is built, although that record comes first in the list,
    // because it fills the summary.
    contacts.append(layout, contactRecords, summary, touches, timestamp, !(type == kHidDockSwipe && data.phase == 4));
    QList<HidRecord> records{layoutHandRecord(layout, summary, touches.size(),
                                              handMask(touches, type, lastBuiltType, data),
                                              handGestureValue(type, lastBuiltType), timestamp)};
    records += contactRecords;
    records += gestureRecords;
    records.append(vendor);
    return records;
}
