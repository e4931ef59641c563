#pragma once

// The reader of a TUIO output in a test: a UDP socket on 127.0.0.1 with a free port, drained by
// a thread of its own. Each datagram is kept with its true size (MSG_TRUNC) and its OSC content.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QVariant>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <thread>

namespace tuiotest {

struct OscMessage
{
    QByteArray address;
    QByteArray typeTags; // as on the wire, with the leading ','
    QVariantList arguments; // QByteArray, qint32 or float

    QByteArray command() const { return arguments.value(0).toByteArray(); }
};

struct TuioDatagram
{
    int size = 0;            // bytes the sender sent
    quint64 timeTag = 0;
    QList<OscMessage> messages;
    QByteArray error;        // not a well-formed OSC bundle
    bool sentinel = false;   // TuioReceiver::sentinel's own datagram

    QByteArray profile() const { return messages.value(0).address; }
    // The session ids of the "alive" message.
    QList<int> alive() const;
    // The frame number of the "fseq" message; -2 when there is none.
    int fseq() const;
    // The "set" messages.
    QList<OscMessage> sets() const;
    // The sessions of the "set" messages, in order.
    QList<int> setSessions() const;
    // Whether the bundle is alive, sets, fseq and nothing else, in that order.
    bool isCursorBundle() const;
};

class TuioReceiver
{
public:
    // Keep: every datagram parsed and kept. CountOnly: counted and dropped, for a sender's
    // benchmark that only needs the socket drained.
    enum Mode { Keep, CountOnly };

    explicit TuioReceiver(Mode mode = Keep);
    ~TuioReceiver();

    TuioReceiver(const TuioReceiver&) = delete;
    TuioReceiver& operator=(const TuioReceiver&) = delete;

    bool isValid() const { return theSocket >= 0; }
    quint16 port() const { return thePort; }

    QList<TuioDatagram> datagrams() const;
    int count() const;
    // Every datagram received, kept or not.
    qint64 received() const { return theReceived; }

    // The index of the first datagram at or after from that passes the test; -1 on time-out.
    int waitFor(const std::function<bool(const TuioDatagram&)>& test, int timeoutMs = 5000, int from = 0);
    bool waitForCount(int count, int timeoutMs = 5000);
    // Sends a datagram to itself and waits for it: whatever was sent to this receiver before the
    // call is then in datagrams(). The sentinel's index; -1 on time-out.
    int sentinel(int timeoutMs = 5000);
    // The datagrams from index from up to the next sentinel (which it sends), sentinels left out.
    QList<TuioDatagram> drain(int from);

private:
    void run();
    void keep(const QByteArray& bytes, int size);

    Mode theMode;
    int theSocket = -1;
    quint16 thePort = 0;
    std::atomic<bool> theStop{false};
    std::atomic<qint64> theReceived{0};
    mutable QMutex theMutex;
    QWaitCondition theArrival;
    QList<TuioDatagram> theDatagrams;
    std::thread theThread;
};

TuioDatagram parseDatagram(const QByteArray& bytes);

} // namespace tuiotest
