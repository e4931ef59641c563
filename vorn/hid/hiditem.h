#pragma once

#include <QByteArray>

// One item of a report descriptor: its prefix byte decoded, its data read, and how many bytes
// it occupies. Long items (prefix 0xFE) are only measured; nothing in them is read.
struct hidItem
{
    enum Type { Main = 0, Global = 1, Local = 2, Reserved = 3 };

    int offset = 0;      // of the prefix byte in the descriptor
    int length = 0;      // bytes of the whole item, prefix included
    quint8 prefix = 0;
    int tag = 0;         // bits 7-4 of the prefix
    int type = 0;        // bits 3-2
    int dataSize = 0;    // 0, 1, 2 or 4
    qint32 value = 0;    // 1 and 2 data bytes unsigned, 4 bytes signed, none: 0
    bool isLong = false;

    // Reads the item whose prefix is at offset. False, with nothing read past the end, when the
    // item is cut off by the end of the descriptor.
    static bool Read(const QByteArray &descriptor, int offset, hidItem *item);
};
