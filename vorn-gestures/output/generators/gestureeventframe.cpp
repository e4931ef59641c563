#include "vorn-gestures/output/generators/gestureeventframe.h"

#include "platform/quartzevent.h"
#include "platform/syntheticinput.h"
#include "vorn-gestures/recognition/monotonicclock.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include <QMutex>
#include <QtEndian>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {
constexpr double kDeviceIdCacheMs = 5000;

void appendItem(QByteArray& data, quint8 kind, int field, quint32 bits)
{
    data.append(char(0x00));
    data.append(char(0x01));
    data.append(char(kind));
    data.append(char(quint8(field)));
    char value[4];
    qToBigEndian(bits, value);
    data.append(value, 4);
}
}

qint32 toFixed16(double value)
{
    return qint32(value * 65536.0);
}

double fromFixed16(qint32 value)
{
    return value * (1.0 / 65536.0);
}

void appendIntegerField(QByteArray& data, int field, qint32 value)
{
    appendItem(data, 0x40, field, quint32(value));
}

void appendFloatField(QByteArray& data, int field, float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendItem(data, 0xC0, field, bits);
}

void applyEventFields(QuartzEvent& event, const EventFieldMap& fields)
{
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        if (field->kind == EventFieldValue::Signed)
            event.setIntegerField(field.key(), qint64(field->value));
        else
            event.setDoubleField(field.key(), field->value);
    }
}

void applyField133(EventFieldMap& fields, int type, int lastBuiltType, const TouchMap& touches, bool scrollJustEnded)
{
    static constexpr int kField = 133;
    if (type == kHidBeginGesture || type == kHidEndGesture) {
        fields.insert(kField, EventFieldValue::signedInt(0));
        return;
    }
    if (fields.contains(kField))
        return;
    auto set = [&fields](qint32 value) { fields.insert(kField, EventFieldValue::signedInt(value)); };
    if (anyTouchInState(touches, HXStylusMoved))
        set(4);
    if (touches.size() == 1) {
        if (anyTouchInState(touches, HXStylusDown))
            set(35);
        else if (anyTouchInState(touches, HXStylusUp))
            set(39);
    } else if (anyTouchInState(touches, HXStylusDown)) {
        set(32);
    }
    if ((type == kHidRotation || type == kHidScroll || type == kHidZoom) && lastBuiltType == kHidBeginGesture)
        set(260);
    if (scrollJustEnded)
        set(44);
}

void insertGestureTypeFields(EventFieldMap& fields, int type, const OSX_GestureData& data)
{
    fields.insert(110, EventFieldValue::unsignedInt(quint32(type)));
    fields.insert(111, EventFieldValue::signedInt(0));
    fields.insert(112, EventFieldValue::signedInt(0));
    if (type == kHidZoom)
        fields.insert(113, EventFieldValue::floating(data.magnification));
    else if (type == kHidRotation)
        fields.insert(114, EventFieldValue::floating(data.rotation));
    else if (type == kHidNavigationSwipe)
        fields.insert(115, EventFieldValue::unsignedInt(quint32(data.swipeDirection)));
    else if (type == kHidBeginGesture || type == kHidEndGesture)
        fields.insert(117, EventFieldValue::unsignedInt(data.gestureType));
}

int typeAfterLoneLift(const TouchMap& touches, int type)
{
    if (touches.size() == 1 && touches.first().state == HXStylusUp && type != kHidZoomToggle)
        return kHidNoGesture;
    return type;
}

void postEndedSteps(const QList<quint32>& types,
                    const std::function<QList<QuartzEvent>(int type, const OSX_GestureData& ending)>& build)
{
    OSX_GestureData ending;
    ending.phase = 4;
    for (quint32 type : types) {
        for (const QuartzEvent& event : build(int(type), ending))
            postAtHidEventTap(event);
    }
}

HidRecord::HidRecord(int size)
    : theBytes(size, '\0')
{
}

HidRecord& HidRecord::u8(int offset, quint8 value)
{
    theBytes[offset] = char(value);
    return *this;
}

HidRecord& HidRecord::u16(int offset, quint16 value)
{
    qToLittleEndian(value, theBytes.data() + offset);
    return *this;
}

HidRecord& HidRecord::u32(int offset, quint32 value)
{
    qToLittleEndian(value, theBytes.data() + offset);
    return *this;
}

HidRecord& HidRecord::u64(int offset, quint64 value)
{
    qToLittleEndian(value, theBytes.data() + offset);
    return *this;
}

quint32 HidRecord::readU32(int offset) const
{
    return qFromLittleEndian<quint32>(theBytes.constData() + offset);
}

QByteArray gesturePayload(const QByteArray& block, const QList<HidRecord>& records)
{
    quint16 length = quint16(block.size());
    for (const HidRecord& record : records)
        length = quint16(length + quint16(record.size()));
    QByteArray payload;
    char head[2];
    qToBigEndian(length, head);
    payload.append(head, 2);
    payload.append(char(0x10));
    payload.append(char(0x6D));
    payload.append(block);
    for (const HidRecord& record : records)
        payload.append(record.bytes());
    return payload;
}

QByteArray serialisedBaseEvent(int type, quint64 timestamp, double x, double y, bool alwaysLocated)
{
    QuartzEvent base(type);
    base.flags = kNonCoalescedFlag;
    base.timestamp = timestamp;
    if (alwaysLocated || !(x == DBL_MAX && y == DBL_MAX))
        base.location = QPointF(x, y);
    QByteArray data = base.data();
    if (data.size() >= QuartzEvent::kTrailerSize)
        data.chop(QuartzEvent::kTrailerSize);
    return data;
}

bool createEventFromData(const QByteArray& data, QuartzEvent* event)
{
    return QuartzEvent::fromData(data, event);
}

void postAtHidEventTap(const QuartzEvent& event)
{
    SyntheticInput::instance().postQuartzEvent(event);
}

quint64 uptimeNanoseconds()
{
    return quint64(std::llround(machTimeMilliseconds() * 1e6));
}

quint64 defaultMultitouchDeviceID()
{
    static QMutex mutex;
    static quint64 cached = 0;
    static double evaluatedAt = 0;
    QMutexLocker lock(&mutex);
    const double now = machTimeMilliseconds();
    if (cached != 0 && now - evaluatedAt <= kDeviceIdCacheMs)
        return cached;
    evaluatedAt = now;
    cached =
        quint64(qint64(ShellPreferences::instance().getIntegerPreference(QStringLiteral("gesturedefaultdeviceid"), 0)));
    if (cached == 0)
        cached = kFixedMultitouchDeviceID;
    return cached;
}

bool anyTouchInState(const TouchMap& touches, qint32 state)
{
    for (const HXStylus& contact : touches) {
        if (contact.state == state)
            return true;
    }
    return false;
}

bool isNewGestureType(int type, int last)
{
    return type != last && type != kHidNoGesture && type != kHidZoomToggle;
}

bool isZoomToggle(int type)
{
    return type == kHidZoomToggle;
}

bool isGestureTypeEnded(int type, int last)
{
    return type == kHidNoGesture && last != kHidNoGesture && last != kHidZoomToggle;
}

int effectiveGestureType(int type, int last, const OSX_GestureData& data)
{
    if (type == kHidEndGesture)
        return last;
    if (type == kHidBeginGesture)
        return int(data.gestureType);
    return type;
}

bool isEndingStep(int type, const OSX_GestureData& data)
{
    return data.phase == 4 || type == kHidEndGesture;
}

bool isTypeOrItsBegin(int a, int type, const OSX_GestureData& data)
{
    return type == a || (type == kHidBeginGesture && int(data.gestureType) == a);
}

bool involvesGestureType(int a, int type, int last, const OSX_GestureData& data)
{
    return type == a || (type == kHidEndGesture && last == a) || (type == kHidBeginGesture && int(data.gestureType) == a);
}
