/*
 * Turns the control messages into 64-byte records and back. Each Encode starts from a zeroed Blank
 * record and writes its fields at fixed offsets through put; the matching Decode reads the same
 * offsets through get, so the two must change together. The Decode methods check neither the kind
 * byte nor the length, which is left to the caller.
 */
#include "evk/evkcomms/controlrecords.h"

#include "evk/evkcommon/evkplatform.h"

#include <QCoreApplication>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace {
// The key follows the kind byte, one further byte, the 8-byte process id and the 2-byte reference:
// 1 + 1 + 8 + 2 = 12. Its field ends at byte 52.
const int kKeyOffset = 12;
const int kKeyFieldSize = 41; // 40 bytes of text and its zero
const int kKeyChars = 40;

// The template argument fixes the width on the wire, whatever type the member has; the offset need
// not be aligned.
template <class T>
void put(QByteArray& record, int offset, T value)
{
    qToLittleEndian(value, reinterpret_cast<uchar*>(record.data() + offset));
}

template <class T>
T get(const char* record, int offset)
{
    return qFromLittleEndian<T>(reinterpret_cast<const uchar*>(record + offset));
}

// The UTF-8 form of text cut to at most limit bytes without splitting a character.
QByteArray utf8Within(const QString& text, int limit)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= limit)
        return bytes;
    // Bytes of the form 10xxxxxx continue a character. With a limit of 40 and a two-byte character
    // at 39 and 40, end steps back to 39 and the character is left out whole.
    int end = limit;
    while (end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}
}

QByteArray ControlRecord::Blank(char kind)
{
    QByteArray record(kSize, '\0');
    record[0] = kind;
    return record;
}

QByteArray HeaderMessage::Encode() const
{
    QByteArray record = ControlRecord::Blank(ControlRecord::kHeader);
    record[1] = char(theChannel);
    record[2] = char(theSequence);
    record[3] = char(theCounter);
    put<quint16>(record, 4, theMessageType);
    put<qint32>(record, 6, theBlockIndex);
    put<qint32>(record, 10, theBlockCount);
    put<qint32>(record, 14, thePayloadSize);
    return record;
}

HeaderMessage HeaderMessage::Decode(const char* record)
{
    HeaderMessage header;
    header.theChannel = quint8(record[1]);
    header.theSequence = quint8(record[2]);
    header.theCounter = quint8(record[3]);
    header.theMessageType = get<quint16>(record, 4);
    header.theBlockIndex = get<qint32>(record, 6);
    header.theBlockCount = get<qint32>(record, 10);
    header.thePayloadSize = get<qint32>(record, 14);
    return header;
}

qint32 HeaderMessage::BlockCount(qint64 payloadLength)
{
    // Rounds up: 0 bytes give 0 blocks, 1 and 65535 give 1, and 65536 gives 2.
    return qint32((payloadLength + 65534) / 65535);
}

QByteArray AckMessage::Encode() const
{
    // The channel sits at byte 6 here, not at byte 1 as in a header.
    QByteArray record = ControlRecord::Blank(ControlRecord::kAck);
    record[1] = char(theCounter);
    put<qint32>(record, 2, theBlockIndex);
    record[6] = char(theChannel);
    return record;
}

AckMessage AckMessage::Decode(const char* record)
{
    AckMessage ack;
    ack.theCounter = quint8(record[1]);
    ack.theBlockIndex = get<qint32>(record, 2);
    ack.theChannel = quint8(record[6]);
    return ack;
}

QByteArray NotificationMessage::Encode() const
{
    QByteArray record = ControlRecord::Blank(ControlRecord::kNotification);
    record[1] = theMain1 ? 1 : 0;
    record[2] = theMain2 ? 1 : 0;
    record[3] = theCode;
    return record;
}

NotificationMessage NotificationMessage::Decode(const char* record)
{
    NotificationMessage notification;
    notification.theMain1 = record[1] != 0;
    notification.theMain2 = record[2] != 0;
    notification.theCode = record[3];
    return notification;
}

IdentMessage::IdentMessage(bool isServer, quint16 ref)
    : theRecord(ControlRecord::Blank(ControlRecord::kIdent))
    , theRef(ref)
{
    theRecord[1] = 2;
    put<qint64>(theRecord, 2, qint64(QCoreApplication::applicationPid()) + (isServer ? 1 : 0));
    put<quint16>(theRecord, 10, ref);
    // Cutting to 40 characters can still leave more than 40 bytes, hence the second cut. Byte 41
    // of the field stays zero and ends the key for Node().
    const QByteArray key = utf8Within(GetComputerKey().left(kKeyChars), kKeyFieldSize - 1);
    std::memcpy(theRecord.data() + kKeyOffset, key.constData(), size_t(key.size()));
}

IdentMessage IdentMessage::Decode(const char* record)
{
    IdentMessage ident;
    ident.theRecord = QByteArray(record, ControlRecord::kSize);
    ident.theRef = get<quint16>(record, 10);
    return ident;
}

// Reading as Latin-1 makes one character of each byte, so a key with non-ASCII letters looks
// different from the original text but gives the same node each time.
EVKNODE IdentMessage::Node() const
{
    const qint64 pid = get<qint64>(theRecord.constData(), 2);
    const char* key = theRecord.constData() + kKeyOffset;
    const void* end = std::memchr(key, '\0', kKeyFieldSize);
    if (!end)
        return EVKNODE(pid, QStringLiteral("??"));
    return EVKNODE(pid, QString::fromLatin1(key, int(static_cast<const char*>(end) - key)));
}
