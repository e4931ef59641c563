#include "wiretap.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

struct WireTap::Pair
{
    QTcpSocket* client = nullptr;
    QTcpSocket* server = nullptr;
    WireStream streams[2];
    QByteArray held[2];
    int number = 0;
};

WireTap::WireTap(quint16 targetPort)
    : theRunner(QStringLiteral("WireTap"))
    , theTarget(targetPort)
{
    theClock.start();
    run([this] {
        theContext = new QObject;
        theListener = new QTcpServer;
        QObject::connect(theListener, &QTcpServer::newConnection, theContext, [this] { onConnection(); });
        theListener->listen(QHostAddress(QHostAddress::LocalHost), 0);
        thePort = theListener->serverPort();
    });
}

WireTap::~WireTap()
{
    run([this] {
        for (Pair* pair : thePairs) {
            delete pair->client;
            delete pair->server;
            delete pair;
        }
        thePairs.clear();
        delete theListener;
        delete theContext;
    });
}

void WireTap::run(const std::function<void()>& function) const
{
    theRunner.run(function);
}

void WireTap::setTarget(quint16 port)
{
    run([this, port] { theTarget = port; });
}

void WireTap::dropConnections()
{
    run([this] {
        while (!thePairs.empty())
            closePair(thePairs.front());
    });
}

void WireTap::refuse(bool on)
{
    run([this, on] { theRefusing = on; });
}

void WireTap::mute(Direction direction, bool on)
{
    run([this, direction, on] { theMuted[direction] = on; });
}

void WireTap::hold(Direction direction, bool on)
{
    run([this, direction, on] {
        theHeld[direction] = on;
        if (on)
            return;
        for (Pair* pair : thePairs) {
            QTcpSocket* to = direction == ToServer ? pair->server : pair->client;
            to->write(pair->held[direction]);
            pair->held[direction].clear();
        }
    });
}

std::vector<WireTap::Seen> WireTap::seen() const
{
    QMutexLocker lock(&theMutex);
    return theSeen;
}

void WireTap::clearSeen()
{
    QMutexLocker lock(&theMutex);
    theSeen.clear();
}

int WireTap::accepted() const
{
    QMutexLocker lock(&theMutex);
    return theAccepted;
}

int WireTap::open() const
{
    QMutexLocker lock(&theMutex);
    return theOpen;
}

void WireTap::onConnection()
{
    while (QTcpSocket* client = theListener->nextPendingConnection()) {
        if (theRefusing) {
            client->abort();
            client->deleteLater();
            continue;
        }
        Pair* pair = new Pair;
        pair->client = client;
        client->setParent(nullptr);
        pair->server = new QTcpSocket;
        {
            QMutexLocker lock(&theMutex);
            pair->number = ++theAccepted;
            ++theOpen;
        }
        thePairs.push_back(pair);
        QObject::connect(client, &QIODevice::readyRead, theContext, [this, pair] { forward(pair, ToServer); });
        QObject::connect(pair->server, &QIODevice::readyRead, theContext, [this, pair] { forward(pair, ToClient); });
        for (QTcpSocket* end : {client, pair->server})
            QObject::connect(end, &QAbstractSocket::disconnected, theContext, [this, pair] { closePair(pair); });
        pair->server->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Written while connecting is buffered and goes out once connected.
        pair->server->connectToHost(QHostAddress(QHostAddress::LocalHost), theTarget);
        QObject::connect(pair->server, &QAbstractSocket::errorOccurred, theContext, [this, pair] { closePair(pair); });
        forward(pair, ToServer);
    }
}

void WireTap::forward(Pair* pair, Direction direction)
{
    QTcpSocket* from = direction == ToServer ? pair->client : pair->server;
    QTcpSocket* to = direction == ToServer ? pair->server : pair->client;
    const QByteArray bytes = from->readAll();
    if (bytes.isEmpty() || theMuted[direction])
        return;
    WireStream& stream = pair->streams[direction];
    stream.feed(bytes);
    WireRecord record;
    while (stream.next(record)) {
        QMutexLocker lock(&theMutex);
        theSeen.push_back({direction, record, theClock.elapsed(), pair->number});
    }
    if (theHeld[direction])
        pair->held[direction] += bytes;
    else
        to->write(bytes);
}

void WireTap::closePair(Pair* pair)
{
    const auto found = std::find(thePairs.begin(), thePairs.end(), pair);
    if (found == thePairs.end())
        return;
    thePairs.erase(found);
    {
        QMutexLocker lock(&theMutex);
        --theOpen;
    }
    for (QTcpSocket* end : {pair->client, pair->server}) {
        end->disconnect(theContext);
        end->abort();
        end->deleteLater();
    }
    delete pair;
}
