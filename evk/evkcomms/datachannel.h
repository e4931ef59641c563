#pragma once

// One direction-pair of exchanges with a peer: 'C' carries what the client starts (its commands,
// the server's responses), 'S' what the server starts. A side sends its own outgoing message on a
// channel and receives the peer's message on the same channel object.
//
// Locks: the send fields (theData to theReserved below) belong to theSendMutex; theSequence,
// theReceiveData, theReceiveMessageType and theAckedFiles to the control's theControlMutex; the other receive fields are
// used by the socket's thread alone.

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <vector>

class QFile;
class QIODevice;
class SocketControl;

class DataChannel
{
public:
    DataChannel(SocketControl* control, char id);
    // The files are not closed or deleted here; their owner does that.
    ~DataChannel();

    DataChannel(const DataChannel&) = delete;
    DataChannel& operator=(const DataChannel&) = delete;

    // The outgoing payload's length: the file's or the bytes'. With theSendMutex held.
    qint64 PayloadLength() const;
    bool HasPayload() const;
    // Empties the payload; the file is closed and handed to deferred deletion. With theSendMutex held.
    void DropPayload();

    const char theId;
    SocketControl* const theControl;

    QByteArray theData;
    QIODevice* theFile = nullptr;
    int theLastBlockSent = -1;
    int theLastBlockAcked = -1;
    int theResendCountdown = 0; // seconds; socket thread only
    QMutex theSendMutex;
    QWaitCondition theSendCondition;
    bool theHasData = false;
    int theMessageType = 0;
    QDateTime theLastSendTime;
    quint8 theMessageCounter;
    int theFileIndex = 0;
    int theFileCount = 0;
    QString theFileName;
    // A sender has taken the free channel and is building its payload.
    bool theReserved = false;
    // The command sequence byte the outgoing message was queued with; its headers carry it, so a
    // response queued before a newer command arrived never reads as that command's answer.
    quint8 theSendSequence = 0;

    std::vector<QString> theAckedFiles;
    int theLastBlockReceived = -1;
    quint8 theReceiveCounter = 0;
    QString theReceivePath;
    qint64 theReceiveSize = 0;
    int theReceiveFileIndex = 0;
    int theReceiveFileCount = 0;
    bool theFirstAfterAttach = true;
    QByteArray theReceiveData;
    QFile* theReceiveFile = nullptr;
    // Why the file being received cannot be taken; its blocks are still acknowledged.
    QString theReceiveFailure;
    quint8 theSequence = 0;
    // The type of the last complete response, for the command that waits for it.
    int theReceiveMessageType = 0;
};
