#include "rawpeer.h"

#include "identrecord.h"

#include "evk/evkcommon/evkargs.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QtEndian>

#include <cstring>

RawPeer::RawPeer(quint16 port)
{
    theSocket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    theSocket.waitForConnected(5000);
}

void RawPeer::send(const QByteArray& bytes)
{
    theSocket.write(bytes);
    theSocket.flush();
}

bool RawPeer::identify(qint64 pid, const QString& key, quint16 ref, WireRecord* answer)
{
    send(IdentRecord(pid, key, ref));
    WireRecord reply;
    if (!read(reply) || reply.kind != ControlRecord::kIdent)
        return false;
    if (answer)
        *answer = reply;
    return true;
}

bool RawPeer::fill(int timeoutMs)
{
    if (theSocket.bytesAvailable() > 0 || theSocket.waitForReadyRead(timeoutMs)) {
        theStream.feed(theSocket.readAll());
        return true;
    }
    return false;
}

bool RawPeer::read(WireRecord& out, int timeoutMs, bool keepAlives)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (theStream.next(out)) {
            if (out.kind != ControlRecord::kKeepAlive || keepAlives)
                return true;
            ++theKeepAlives;
        }
        if (deadline.hasExpired() || !fill(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
}

bool RawPeer::quietFor(int ms)
{
    WireRecord record;
    return !read(record, ms);
}

void RawPeer::ack(const HeaderMessage& header)
{
    AckMessage ack;
    ack.theCounter = header.theCounter;
    ack.theBlockIndex = header.theBlockIndex;
    ack.theChannel = header.theChannel;
    send(ack.Encode());
}

bool RawPeer::sendMessage(int type, const QByteArray& payload, quint8 sequence)
{
    ++theCounter;
    const qint32 count = HeaderMessage::BlockCount(payload.size());
    for (qint32 index = 0; index < count; ++index) {
        HeaderMessage header;
        header.theChannel = type >= 2 ? 0 : 1;
        header.theSequence = sequence;
        header.theCounter = theCounter;
        header.theMessageType = quint16(type);
        header.theBlockIndex = index;
        header.theBlockCount = count;
        const QByteArray block = payload.mid(index * 65535, 65535);
        header.thePayloadSize = block.size();
        send(header.Encode() + "P" + block);
        WireRecord reply;
        if (!read(reply) || reply.kind != ControlRecord::kAck)
            return false;
        const AckMessage ack = AckMessage::Decode(reply.record.constData());
        if (ack.theBlockIndex != index || ack.theCounter != theCounter)
            return false;
    }
    return true;
}

bool RawPeer::receiveMessage(QByteArray& payload, HeaderMessage& last, int timeoutMs)
{
    payload.clear();
    for (;;) {
        WireRecord record;
        if (!read(record, timeoutMs) || record.kind != ControlRecord::kHeader)
            return false;
        ack(record.header);
        payload += record.payload;
        last = record.header;
        if (record.header.theBlockIndex + 1 == record.header.theBlockCount)
            return true;
    }
}

bool RawPeer::command(int type, const std::vector<QString>& args, EVKParsedArgs& reply, int& replyType, int timeoutMs)
{
    if (!sendMessage(type, payloadOf(args), ++theSequence))
        return false;
    QByteArray payload;
    HeaderMessage last;
    if (!receiveMessage(payload, last, timeoutMs))
        return false;
    replyType = last.theMessageType;
    reply.FromRaw(qUncompress(payload));
    return true;
}

bool RawPeer::waitClosed(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (theSocket.state() != QAbstractSocket::UnconnectedState) {
        if (deadline.hasExpired())
            return false;
        if (theSocket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            theStream.feed(theSocket.readAll());
    }
    return true;
}

QByteArray RawPeer::payloadOf(const std::vector<QString>& args)
{
    return qCompress(EVKArgs::AsByteArray(args), -1);
}
