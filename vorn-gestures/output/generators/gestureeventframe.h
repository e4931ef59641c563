#pragma once

// What every multitouch event generator shares: 16.16 fixed point, the field items appended to a
// serialised event, the event's field map, the frame of a synthetic gesture event (the serialised
// base event without its trailer, a big-endian length, the marker 0x10 0x6D, a block and the
// IOHID records), the rules of field 133, the gesture-type predicates, the timestamp and the
// multitouch device id. Events go to SyntheticInput, which records gesture events (this desktop
// has no trackpad gestures) and turns scroll-wheel events into wheel input.

#include "vorn-gestures/output/osxgesturedata.h"
#include "vorn-gestures/recognition/gesturerecords.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <functional>

class QuartzEvent;

// The HID gesture types of the generators (field 110 and the record types).
enum HidGestureType : int {
    kHidNoGesture = 0,
    kHidRotation = 5,
    kHidScroll = 6,
    kHidScale = 7,
    kHidZoom = 8,
    kHidVelocity = 9,
    kHidDigitizer = 11,
    kHidNavigationSwipe = 16,
    kHidZoomToggle = 22,
    kHidDockSwipe = 23,
    kHidForce = 32,
    kHidBeginGesture = 61,
    kHidEndGesture = 62,
};

// The Quartz event types of a synthetic gesture event and of a dock swipe.
constexpr int kGestureEventType = 29;
constexpr int kDockEventType = 30;
// The non-coalesced flag of every synthetic event.
constexpr quint64 kNonCoalescedFlag = 0x100;

// value × 65536 truncated toward zero, and back.
qint32 toFixed16(double value);
double fromFixed16(qint32 value);

// One field item: 0x00 0x01, 0x40 (integer) or 0xC0 (float), the field number, 32 bits big-endian.
void appendIntegerField(QByteArray& data, int field, qint32 value);
void appendFloatField(QByteArray& data, int field, float value);

// A value of the event's field map with its kind: signed integers go in with the integer setter,
// every other kind with the double setter.
struct EventFieldValue
{
    enum Kind { Signed, Unsigned, Float, Double };
    Kind kind = Signed;
    double value = 0;

    static EventFieldValue signedInt(qint32 v) { return {Signed, double(v)}; }
    static EventFieldValue unsignedInt(quint32 v) { return {Unsigned, double(v)}; }
    static EventFieldValue floating(float v) { return {Float, double(v)}; }
    static EventFieldValue real(double v) { return {Double, v}; }
    bool operator==(const EventFieldValue& other) const { return kind == other.kind && value == other.value; }
};
using EventFieldMap = QMap<int, EventFieldValue>;
// In ascending field number.
void applyEventFields(QuartzEvent& event, const EventFieldMap& fields);

// Field 133 of a gesture event: 0 for the begin and end events; otherwise, unless a record
// builder already set it, 4 when a contact moved; with one contact 35 when one is down, else 39
// when one is up; with another count 32 when one is down; 260 for a rotation, scroll or zoom step
// right after a begin event; 44 while a scroll end is being repeated. Later rules win.
void applyField133(EventFieldMap& fields, int type, int lastBuiltType, const TouchMap& touches, bool scrollJustEnded);

// The fields 110 to 117 of a gesture event: the type (unsigned), 111 and 112 zero, then the
// magnification of a zoom, the rotation of a rotation, the swipe direction of a navigation swipe,
// or the begun or ended type of a begin or end event.
void insertGestureTypeFields(EventFieldMap& fields, int type, const OSX_GestureData& data);

// A lone contact that lifted ends the gesture: its type becomes 0, except a zoom toggle's.
int typeAfterLoneLift(const TouchMap& touches, int type);

// Posts the ended step of every type of the snapshot, built by build with data whose phase is 4.
void postEndedSteps(const QList<quint32>& types,
                    const std::function<QList<QuartzEvent>(int type, const OSX_GestureData& ending)>& build);

// A little-endian record of a fixed size, filled at offsets.
class HidRecord
{
public:
    explicit HidRecord(int size);
    HidRecord& u8(int offset, quint8 value);
    HidRecord& u16(int offset, quint16 value);
    HidRecord& u32(int offset, quint32 value);
    HidRecord& i32(int offset, qint32 value) { return u32(offset, quint32(value)); }
    HidRecord& u64(int offset, quint64 value);
    quint32 readU32(int offset) const;
    qint32 readI32(int offset) const { return qint32(readU32(offset)); }
    int size() const { return theBytes.size(); }
    const QByteArray& bytes() const { return theBytes; }

private:
    QByteArray theBytes;
};

// The payload of a gesture event: the big-endian length (block + records, each size in 16 bits,
// the sum kept in 16 bits), 0x10 0x6D, the block and the records.
QByteArray gesturePayload(const QByteArray& block, const QList<HidRecord>& records);
// A fresh event of the type with the non-coalesced flag, the timestamp and the location (none when
// both are DBL_MAX, unless alwaysLocated), serialised without its trailer.
QByteArray serialisedBaseEvent(int type, quint64 timestamp, double x, double y, bool alwaysLocated = false);
// The event re-created from the bytes; false when they make none.
bool createEventFromData(const QByteArray& data, QuartzEvent* event);
// Posts at the HID event tap.
void postAtHidEventTap(const QuartzEvent& event);

// Nanoseconds of the system uptime, the same clock as the rest of the app.
quint64 uptimeNanoseconds();
// The device id of synthetic gesture events: the integer setting "gesturedefaultdeviceid", read
// at most every 5000 ms; this host has no multitouch device, so 0 gives the fixed id.
quint64 defaultMultitouchDeviceID();
constexpr quint64 kFixedMultitouchDeviceID = 0x400001234567890ULL;

// The gesture-type predicates of the generators.
bool anyTouchInState(const TouchMap& touches, qint32 state);
// type differs from last and is neither 0 nor 22.
bool isNewGestureType(int type, int last);
bool isZoomToggle(int type);
// type is 0 and last is neither 0 nor 22.
bool isGestureTypeEnded(int type, int last);
// last for 62, the data's begun type for 61, else the type.
int effectiveGestureType(int type, int last, const OSX_GestureData& data);
// The data's phase is 4 or the type is 62.
bool isEndingStep(int type, const OSX_GestureData& data);
// type is a, or type is 61 and begun is a.
bool isTypeOrItsBegin(int a, int type, const OSX_GestureData& data);
// type is a, or 62 after a, or 61 beginning a.
bool involvesGestureType(int a, int type, int last, const OSX_GestureData& data);
