#include "vorn/hid/hiditem.h"

namespace {

constexpr quint8 kLongItemPrefix = 0xFE;

quint8 ByteAt(const QByteArray &bytes, int index)
{
    return static_cast<quint8>(bytes.at(index));
}

} // namespace

bool hidItem::Read(const QByteArray &descriptor, int offset, hidItem *item)
{
    const int available = descriptor.size() - offset;
    if (available < 1)
        return false;
    hidItem read;
    read.offset = offset;
    read.prefix = ByteAt(descriptor, offset);
    read.tag = read.prefix >> 4;
    read.type = (read.prefix >> 2) & 3;
    if (read.prefix == kLongItemPrefix) {
        // bDataSize in the second byte, bLongItemTag in the third, then the data.
        if (available < 3)
            return false;
        read.isLong = true;
        read.length = 3 + ByteAt(descriptor, offset + 1);
    } else {
        const int bSize = read.prefix & 3;
        read.dataSize = bSize == 3 ? 4 : bSize;
        read.length = 1 + read.dataSize;
    }
    if (read.length > available)
        return false;
    if (!read.isLong) {
        quint32 raw = 0;
        for (int i = 0; i < read.dataSize; ++i)
            raw |= quint32(ByteAt(descriptor, offset + 1 + i)) << (8 * i);
        read.value = static_cast<qint32>(raw);
    }
    *item = read;
    return true;
}
