#pragma once

// An OSC receiver on the loopback for tests: every datagram that comes to its UDP port is decoded
// (bundles flattened) into messages of an address and arguments (texts, 32-bit integers and
// floats), kept per datagram. Runs on a thread of its own until destroyed.

#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QWaitCondition>

#include <memory>

class OscReceiver
{
public:
    struct Message
    {
        QString address;
        QVariantList arguments;
    };
    struct Datagram
    {
        int size = 0;
        QList<Message> messages;
    };

    OscReceiver();
    ~OscReceiver();

    OscReceiver(const OscReceiver&) = delete;
    OscReceiver& operator=(const OscReceiver&) = delete;

    // Binds 127.0.0.1 at a free port; false when that fails.
    bool start();
    int port() const { return thePort; }

    QList<Datagram> datagrams() const;
    // Waits until count datagrams came; false after timeoutMs.
    bool waitForCount(int count, int timeoutMs = 5000) const;
    void clear();

    // A UDP port of the loopback that nothing is bound to now.
    static int freePort();

    class Listener;
    void add(const Datagram& datagram);

private:
    class Runner;
    std::unique_ptr<Runner> theRunner;
    int thePort = 0;
    mutable QMutex theMutex;
    mutable QWaitCondition theArrived;
    QList<Datagram> theDatagrams;
};

// Sends OSC bundles of TUIO cursor messages to a loopback port.
class OscSender
{
public:
    explicit OscSender(int port);
    ~OscSender();
    // One bundle: alive (the session ids), one set per cursor (session, x, y; no motion), fseq.
    struct Cursor
    {
        int session;
        float x;
        float y;
    };
    void sendFrame(const QList<int>& alive, const QList<Cursor>& sets, int frame);

private:
    class Socket;
    std::unique_ptr<Socket> theSocket;
};
