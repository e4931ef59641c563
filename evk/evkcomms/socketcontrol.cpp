/*
 * Builds and ends one peer's record; a server control takes its reference number from a shared
 * counter at construction, a client control only reads its own.
 */
#include "evk/evkcomms/socketcontrol.h"

#include <QTimer>

quint16 SocketControl::theNextRefClient = 1;
quint16 SocketControl::theNextRefServer = 1;

SocketControl::EVKConnection::EVKConnection()
    : theConnectedAt(QDateTime::currentDateTime())
{
}

SocketControl::EVKConnection::~EVKConnection() = default;

SocketControl::SocketControl(bool isServer)
    : theChannelC(this, 'C')
    , theChannelS(this, 'S')
    , theIsServer(isServer)
    , theOwnRef(isServer ? theNextRefServer : theNextRefClient)
{
    // Without this step, the next server control would get the same reference.
    if (isServer)
        ++theNextRefServer;
}

SocketControl::~SocketControl()
{
    delete theKeptAliveTimer;
}
