#pragma once

// What one side keeps for one peer: the attached socket (none while the peer is away), its two
// channels, the response hand-over of the command this side waits for, the pending control
// records and who is connected. A control outlives a dropped connection so that the peer can be
// reattached; the engine holds controls by shared pointer, so a thread that still uses one after
// the peer was forgotten never touches freed memory.
//
// Locks: CommonSocket::theMutex guards theConnectedSocket, theWriter, thePeerAddress, theDisconnectedAt,
// theSendIdle, the notification fields, theAbortPending and theConnection; theControlMutex
// guards theCommandCancelled, theWaitingForResponse, theFileResponsePending and the
// channels' sequence and receive data. The rest is the socket thread's.

#include "evk/evkcomms/controlrecords.h"
#include "evk/evkcomms/datachannel.h"
#include "evk/evkcommon/evknode.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class QTcpSocket;
class SocketWriter;
class QTimer;

class SocketControl
{
public:
    // Who is connected; the server fills the texts when a client logs in.
    struct EVKConnection
    {
        EVKConnection();
        ~EVKConnection();

        QString theComputerName;
        QString theUserName;
        QDateTime theConnectedAt; // local time of construction
        QString theProductCode;
        QString theBuildNumber;
        unsigned int theDropouts = 0; // reattachments after a reconnection
    };

    // A server control takes the next server reference number; a client's is taken when the
    // connection opens (CommonSocket::DoCommonConnect).
    explicit SocketControl(bool isServer);
    // Deletes the keep-alive time-out timer when it is still there.
    ~SocketControl();

    SocketControl(const SocketControl&) = delete;
    SocketControl& operator=(const SocketControl&) = delete;

    // This side's own channel: 'C' on a client, 'S' on a server.
    DataChannel& OwnChannel() { return theIsServer ? theChannelS : theChannelC; }

    QTcpSocket* theConnectedSocket = nullptr;
    // Writes to theConnectedSocket from any thread once the peer has identified itself; a writer
    // of an earlier socket is closed and is not used (its socket differs).
    std::shared_ptr<SocketWriter> theWriter;
    QDateTime theDisconnectedAt;
    QString theName;
    DataChannel theChannelC;
    DataChannel theChannelS;
    // Read by senders that wait for a channel, so without the control's lock.
    std::atomic<bool> theAborted{false};
    bool theCommandCancelled = false;
    bool theSendIdle = true;
    QWaitCondition theSendIdleCondition;
    EVKNODE theNode;
    const bool theIsServer;
    bool theNotifyMain1 = false;
    bool theNotifyMain2 = false;
    char theNotificationCode = ' ';
    int theExpectingBytes = ControlRecord::kSize;
    HeaderMessage theLastHeader;
    QMutex theControlMutex;
    QWaitCondition theResponseCondition;
    bool theAbortPending = false;
    quint16 theOwnRef;
    int thePartnerRef = -1;
    bool theFileResponsePending = false;
    bool theWaitingForResponse = false;
    QTimer* theKeptAliveTimer = nullptr;
    EVKConnection theConnection;

    // The text of the attached socket's peer address; empty while detached.
    QString thePeerAddress;
    // On a server, the uid owning the client's end of the latest attached connection
    // (PeerFileRights::kUnidentified when it cannot be found). Under CommonSocket::theMutex.
    int thePeerUid = -1;
    // A header was read and its 'P' block comes next.
    bool theAwaitingBlock = false;

    static quint16 theNextRefClient;
    static quint16 theNextRefServer;
};
