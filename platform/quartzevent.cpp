#include "platform/quartzevent.h"

#include <QtEndian>

#include <cstring>

namespace {
// The serialised form: a head (magic, type, flags, timestamp, x, y), one item per field, the
// appended gesture blocks, and the trailer (magic, the length before it, the field count). All
// numbers big-endian.
const char kHeadMagic[4] = {'V', 'Q', 'E', '1'};
const char kTrailerMagic[8] = {'V', 'Q', 'E', 'T', 'A', 'I', 'L', '1'};
constexpr int kHeadSize = 40;
constexpr char kItemStart0 = 0x00;
constexpr char kItemStart1 = 0x01;
constexpr char kBlockTag0 = 0x10;
constexpr char kBlockTag1 = 0x6D;

enum ItemKind : quint8 {
    Integer32 = 0x40,
    Float32 = 0xC0,
    Integer64 = 0x41,
    Double64 = 0xC1,
};

int valueSize(quint8 kind)
{
    switch (kind) {
    case Integer32:
    case Float32: return 4;
    case Integer64:
    case Double64: return 8;
    default: return -1;
    }
}

template <class T>
void append(QByteArray& data, T value)
{
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    data.append(bytes, int(sizeof(T)));
}

template <class T>
T read(const char* bytes)
{
    return qFromBigEndian<T>(bytes);
}

quint64 bitsOf(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double doubleOf(quint64 bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float floatOf(quint32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool hasTrailer(const QByteArray& data)
{
    if (data.size() < kHeadSize + QuartzEvent::kTrailerSize)
        return false;
    const char* trailer = data.constData() + data.size() - QuartzEvent::kTrailerSize;
    return std::memcmp(trailer, kTrailerMagic, sizeof kTrailerMagic) == 0
        && read<quint64>(trailer + 8) == quint64(data.size() - QuartzEvent::kTrailerSize);
}
}

QuartzEvent::QuartzEvent(int eventType, const QPointF& eventLocation)
    : type(eventType)
    , location(eventLocation)
{
}

qint64 QuartzEvent::integerField(int field) const
{
    const auto integer = theIntegers.constFind(field);
    if (integer != theIntegers.cend())
        return *integer;
    return qint64(theDoubles.value(field, 0.0));
}

double QuartzEvent::doubleField(int field) const
{
    const auto real = theDoubles.constFind(field);
    if (real != theDoubles.cend())
        return *real;
    return double(theIntegers.value(field, 0));
}

bool QuartzEvent::hasField(int field) const
{
    return theIntegers.contains(field) || theDoubles.contains(field);
}

void QuartzEvent::setIntegerField(int field, qint64 value)
{
    theDoubles.remove(field);
    theIntegers.insert(field, value);
}

void QuartzEvent::setDoubleField(int field, double value)
{
    theIntegers.remove(field);
    theDoubles.insert(field, value);
}

QList<int> QuartzEvent::fields() const
{
    QMap<int, bool> all;
    for (int field : theIntegers.keys())
        all.insert(field, true);
    for (int field : theDoubles.keys())
        all.insert(field, true);
    return all.keys();
}

QByteArray QuartzEvent::data() const
{
    QByteArray data(kHeadMagic, sizeof kHeadMagic);
    append<qint32>(data, qint32(type));
    append<quint64>(data, flags);
    append<quint64>(data, timestamp);
    append<quint64>(data, bitsOf(location.x()));
    append<quint64>(data, bitsOf(location.y()));
    const QList<int> numbers = fields();
    for (int field : numbers) {
        data.append(kItemStart0);
        data.append(kItemStart1);
        const bool integer = theIntegers.contains(field);
        data.append(char(integer ? Integer64 : Double64));
        data.append(char(quint8(field)));
        append<quint64>(data, integer ? quint64(theIntegers.value(field)) : bitsOf(theDoubles.value(field)));
    }
    for (const QByteArray& block : theAttachments) {
        append<quint16>(data, quint16(block.size()));
        data.append(kBlockTag0);
        data.append(kBlockTag1);
        data.append(block);
    }
    const int length = data.size();
    data.append(kTrailerMagic, sizeof kTrailerMagic);
    append<quint64>(data, quint64(length));
    append<quint64>(data, quint64(numbers.size()));
    return data;
}

bool QuartzEvent::fromData(const QByteArray& bytes, QuartzEvent* event)
{
    const int end = hasTrailer(bytes) ? bytes.size() - kTrailerSize : bytes.size();
    const char* data = bytes.constData();
    if (end < kHeadSize || std::memcmp(data, kHeadMagic, sizeof kHeadMagic) != 0)
        return false;
    QuartzEvent made(read<qint32>(data + 4));
    made.flags = read<quint64>(data + 8);
    made.timestamp = read<quint64>(data + 16);
    made.location = QPointF(doubleOf(read<quint64>(data + 24)), doubleOf(read<quint64>(data + 32)));
    int at = kHeadSize;
    while (at < end) {
        if (end - at < 4)
            return false;
        const quint8 kind = quint8(data[at + 2]);
        const int size = valueSize(kind);
        if (data[at] == kItemStart0 && data[at + 1] == kItemStart1 && size > 0) {
            if (end - at < 4 + size)
                return false;
            const int field = quint8(data[at + 3]);
            const char* value = data + at + 4;
            switch (kind) {
            case Integer32: made.setIntegerField(field, read<qint32>(value)); break;
            case Float32: made.setDoubleField(field, double(floatOf(read<quint32>(value)))); break;
            case Integer64: made.setIntegerField(field, read<qint64>(value)); break;
            default: made.setDoubleField(field, doubleOf(read<quint64>(value))); break;
            }
            at += 4 + size;
        } else if (data[at + 2] == kBlockTag0 && data[at + 3] == kBlockTag1) {
            const int length = read<quint16>(data + at);
            if (end - at - 4 < length)
                return false;
            made.theAttachments.append(QByteArray(data + at + 4, length));
            at += 4 + length;
        } else {
            return false;
        }
    }
    *event = made;
    return true;
}

bool QuartzEvent::isMouseEvent() const
{
    return isMouse(type);
}

int QuartzEvent::button() const
{
    const int button = buttonOf(type);
    return button == 2 ? int(integerField(MouseEventButtonNumber)) : button;
}

bool QuartzEvent::operator==(const QuartzEvent& other) const
{
    return type == other.type && flags == other.flags && timestamp == other.timestamp && location == other.location
        && theIntegers == other.theIntegers && theDoubles == other.theDoubles && theAttachments == other.theAttachments;
}
