#pragma once

// A proxy between a framework client and its server that records every record passing in either
// direction, in the order it saw them, and can break the connection while both ends live on:
// drop the connections, refuse new ones, mute or hold one direction. It runs on its own thread.

#include "threadrunner.h"
#include "wirestream.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>

#include <functional>
#include <vector>

class QTcpServer;
class QTcpSocket;

class WireTap
{
public:
    enum Direction { ToServer, ToClient };

    struct Seen
    {
        Direction direction;
        WireRecord record;
        qint64 msecs; // since the tap started
        int connection;
    };

    // Listens on a free loopback port and forwards to 127.0.0.1:targetPort.
    explicit WireTap(quint16 targetPort);
    ~WireTap();

    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;

    quint16 port() const { return thePort; }
    void setTarget(quint16 port);
    // Aborts every connection pair.
    void dropConnections();
    // New connections are closed at once while set.
    void refuse(bool on);
    // Bytes of the direction are thrown away while set (the ends see silence).
    void mute(Direction direction, bool on);
    // Bytes of the direction are kept back while set and forwarded when it is cleared.
    void hold(Direction direction, bool on);

    std::vector<Seen> seen() const;
    // The tap's clock, as in Seen::msecs.
    qint64 msecs() const { return theClock.elapsed(); }
    void clearSeen();
    int accepted() const;
    // Open client connections.
    int open() const;

private:
    struct Pair;
    void run(const std::function<void()>& function) const;
    void onConnection();
    void forward(Pair* pair, Direction direction);
    void closePair(Pair* pair);

    mutable ThreadRunner theRunner;
    QObject* theContext = nullptr; // on the tap's thread: the receiver of its sockets' signals
    QTcpServer* theListener = nullptr;
    quint16 thePort = 0;
    quint16 theTarget;
    QElapsedTimer theClock;

    // The tap's thread alone uses these.
    std::vector<Pair*> thePairs;
    bool theRefusing = false;
    bool theMuted[2] = {false, false};
    bool theHeld[2] = {false, false};

    mutable QMutex theMutex; // guards the record log and the counters
    std::vector<Seen> theSeen;
    int theAccepted = 0;
    int theOpen = 0;
};
