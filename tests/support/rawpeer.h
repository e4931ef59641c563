#pragma once

// A framework peer written by hand on a plain socket, for tests that need to say exactly what goes
// over the wire, garbage included. Every call blocks the calling thread; the peer under test must
// run on another thread.

#include "wirestream.h"

#include "evk/evkcommon/evkparsedargs.h"

#include <QByteArray>
#include <QString>
#include <QTcpSocket>

#include <vector>

class RawPeer
{
public:
    // Connects to 127.0.0.1:port (waits up to 5 s).
    explicit RawPeer(quint16 port);

    bool connected() const { return theSocket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& bytes);

    // Sends an 'I' record of this (process id, key, ref) and reads the server's answering one.
    bool identify(qint64 pid, const QString& key, quint16 ref, WireRecord* answer = nullptr);
    // The next record ('K' bytes are counted and skipped unless keepAlives is set).
    bool read(WireRecord& out, int timeoutMs = 5000, bool keepAlives = false);
    // Nothing but keep-alive bytes arrives within the time.
    bool quietFor(int ms);
    void ack(const HeaderMessage& header);

    // One message in blocks of at most 65535 bytes on the client's command channel, each sent once
    // the previous one was acknowledged; false when an acknowledgement does not come.
    bool sendMessage(int type, const QByteArray& payload, quint8 sequence);
    // Reads one whole message, acknowledging each block; its payload and last header.
    bool receiveMessage(QByteArray& payload, HeaderMessage& last, int timeoutMs = 5000);
    // Sends a command (compressed argument vector) and waits for its response.
    bool command(int type, const std::vector<QString>& args, EVKParsedArgs& reply, int& replyType, int timeoutMs = 5000);

    // The server closed the connection within the time.
    bool waitClosed(int timeoutMs = 5000);

    static QByteArray payloadOf(const std::vector<QString>& args);

    int theKeepAlives = 0;
    quint8 theSequence = 0;
    quint8 theCounter = 0;

private:
    bool fill(int timeoutMs);

    QTcpSocket theSocket;
    WireStream theStream;
};
