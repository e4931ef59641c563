#pragma once

// The fixed records of a framework connection, byte for byte. Every control record is 64 bytes,
// little-endian, unused bytes zero; 'K' is a single byte and a 'P' block is the byte 'P' followed
// by the payload bytes that its header announced.

#include "evk/evkcommon/evknode.h"

#include <QByteArray>
#include <QtGlobal>

namespace ControlRecord {
const int kSize = 64;
const char kHeader = 'H';
const char kPayload = 'P';
const char kAck = 'A';
const char kAbort = 'B';
const char kNotification = 'N';
const char kIdent = 'I';
const char kKeepAlive = 'K';

// A 64-byte record of the kind with every other byte zero.
QByteArray Blank(char kind);
}

// 'H': announces one block of a message; its 'P' block follows at once.
struct HeaderMessage
{
    quint8 theChannel = 0;  // 0 for 'C', 1 for 'S'
    quint8 theSequence = 0; // the command sequence byte the message is or answers
    quint8 theCounter = 0;  // the sending channel's message counter
    quint16 theMessageType = 0;
    qint32 theBlockIndex = 0;
    qint32 theBlockCount = 0;
    qint32 thePayloadSize = 0; // bytes in this block

    QByteArray Encode() const;
    // record holds at least 64 bytes.
    static HeaderMessage Decode(const char* record);
    // (length + 65534) / 65535: blocks of at most 65535 bytes.
    static qint32 BlockCount(qint64 payloadLength);
};

// 'A': confirms one received block.
struct AckMessage
{
    quint8 theCounter = 0;
    qint32 theBlockIndex = 0;
    quint8 theChannel = 0;

    QByteArray Encode() const;
    static AckMessage Decode(const char* record);
};

// 'N': a one-character code for the client's main object 1 and/or 2.
struct NotificationMessage
{
    bool theMain1 = false;
    bool theMain2 = false;
    char theCode = ' ';

    QByteArray Encode() const;
    static NotificationMessage Decode(const char* record);
};

// 'I': who the sender is. A server sends its process id plus 1.
class IdentMessage
{
public:
    // The record of this process: its process id (+1 for a server), the reference number and the
    // computer key's first 40 characters as UTF-8 (cut to 40 bytes at a character boundary).
    IdentMessage(bool isServer, quint16 ref);
    // A received record; record holds at least 64 bytes.
    static IdentMessage Decode(const char* record);

    // (process id, key read as Latin-1 up to its zero byte); "??" when the key field has no end.
    EVKNODE Node() const;
    quint16 theSocketControlRef() const { return theRef; }
    const QByteArray& Encode() const { return theRecord; }

private:
    IdentMessage() = default;

    QByteArray theRecord;
    quint16 theRef = 0;
};
