// The receiving half of the engine, on the socket's thread: records are taken from the socket one
// at a time once complete; a peer identifies itself, blocks are reassembled and acknowledged, a
// complete response wakes the command that waits for it and a complete command goes to the peer's
// dispatch thread. Anything outside the protocol closes the connection.

#include "evk/evkcomms/commonsocket.h"

#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcomms/evkdispatchthread.h"
#include "evk/evkcomms/evknotificationevent.h"
#include "evk/evkcomms/peerfilerights.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace {
QString nameOf(const QString& path)
{
    QString folder;
    QString name;
    SplitPath(path, folder, name);
    return name;
}

// A file opened from a descriptor has no name of its own.
QString receiveFileName(const DataChannel& channel)
{
    return NativePath(channel.theReceivePath) + QStringLiteral("~~~");
}

void restartTimer(const CommonSocket::ControlPtr& control)
{
    if (control && control->theKeptAliveTimer)
        control->theKeptAliveTimer->start();
}
}

void CommonSocket::DoCommonReadyRead(QTcpSocket* socket)
{
    const bool outer = theInReadPass;
    theInReadPass = true;
    ReadRecords(socket);
    theInReadPass = outer;
    // Run here rather than posted: a posted step would wake this thread's loop once more.
    if (!outer && theSendStepDue) {
        theSendStepDue = false;
        DoNextSendEvent();
    }
    // The acknowledgements written meanwhile leave now, after the commands and responses they
    // confirm have been handed on, instead of on the event loop's next round; a block sent
    // later then finds the socket's buffer empty and goes straight out.
    if (socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState)
        socket->flush();
}

void CommonSocket::NextSendStepAfterRead()
{
    if (QThread::currentThread() == SocketObject()->thread() && theInReadPass)
        theSendStepDue = true;
    else
        PostNextSendEvent(false);
}

void CommonSocket::ReadRecords(QTcpSocket* socket)
{
    for (;;) {
        const ControlPtr control = GetSocketControl(socket);
        char first = 0;
        if (socket->bytesAvailable() <= 0 || socket->peek(&first, 1) != 1)
            return;
        const bool awaitingBlock = control && control->theAwaitingBlock;
        int expected = control ? control->theExpectingBytes : ControlRecord::kSize;
        if (awaitingBlock && first != ControlRecord::kPayload) {
            ProtocolViolation(socket, control, QStringLiteral("a header's block is missing"));
            return;
        }
        if (!awaitingBlock && first == ControlRecord::kKeepAlive)
            expected = 1;
        if (socket->bytesAvailable() < expected)
            return; // the rest comes with the next readable signal
        const QByteArray record = socket->read(expected);
        if (record.size() < expected) {
            EVKLog(EVKLog::Err) << "Error reading socket !expectingBytes";
            if (control)
                _DoAbort(control, true);
            else
                socket->abort();
            return;
        }
        if (!HandleRecord(socket, control, record))
            return;
    }
}

bool CommonSocket::HandleRecord(QTcpSocket* socket, const ControlPtr& control, const QByteArray& record)
{
    const char kind = record[0];
    if (kind == ControlRecord::kKeepAlive) {
        restartTimer(control);
        return true;
    }
    if (kind == ControlRecord::kIdent) {
        if (control)
            return ProtocolViolation(socket, control, QStringLiteral("a second ident record"));
        return HandleIdent(socket, record);
    }
    if (!control)
        return ProtocolViolation(socket, control, QStringLiteral("a record before the ident record"));
    switch (kind) {
    case ControlRecord::kHeader:
        return HandleHeader(control, record);
    case ControlRecord::kPayload:
        if (!control->theAwaitingBlock)
            return ProtocolViolation(socket, control, QStringLiteral("a block without header"));
        return HandleBlock(socket, control, record);
    case ControlRecord::kAck:
        return HandleAck(control, record);
    case ControlRecord::kAbort:
        HandleAbort(control);
        return true;
    case ControlRecord::kNotification:
        HandleNotification(record);
        return true;
    default:
        return ProtocolViolation(socket, control,
                                 QStringLiteral("an unknown record kind 0x%1").arg(uchar(kind), 2, 16, QLatin1Char('0')));
    }
}

bool CommonSocket::ProtocolViolation(QTcpSocket* socket, const ControlPtr& control, const QString& what)
{
    EVKLog(EVKLog::Err) << GetSocketType() << ": protocol violation from " << socket->peerAddress().toString() << ": " << what
                        << "; connection closed";
    if (control)
        _DoAbort(control, true);
    else
        socket->abort();
    return false;
}

bool CommonSocket::HandleHeader(const ControlPtr& control, const QByteArray& record)
{
    const HeaderMessage header = HeaderMessage::Decode(record.constData());
    QTcpSocket* socket = control->theConnectedSocket;
    const qint32 size = header.thePayloadSize;
    const qint32 count = header.theBlockCount;
    const qint32 index = header.theBlockIndex;
    if (size <= 0 || size > theSendBlockSize)
        return ProtocolViolation(socket, control, QStringLiteral("a block of %1 bytes").arg(size));
    if (count <= 0 || index < 0 || index >= count)
        return ProtocolViolation(socket, control, QStringLiteral("block %1 of %2").arg(index).arg(count));
    if (index < count - 1 && size != theSendBlockSize)
        return ProtocolViolation(socket, control, QStringLiteral("a short block before the last"));
    // Files go to disk; everything else is held in memory until the message is complete.
    if (header.theMessageType != eMsgFileTransfer && qint64(count - 1) * theSendBlockSize + 1 > theMaxMessageBytes)
        return ProtocolViolation(socket, control, QStringLiteral("a message of %1 blocks").arg(count));
    DataChannel& channel = ReceiveChannel(*control, header.theMessageType);
    if (header.theChannel != (channel.theId == 'C' ? 0 : 1))
        return ProtocolViolation(socket, control, QStringLiteral("a header on the wrong channel"));

    control->theExpectingBytes = size + 1;
    control->theAwaitingBlock = true;
    control->theLastHeader = header;
    if (header.theMessageType >= 2) {
        QMutexLocker lock(&control->theControlMutex);
        channel.theSequence = header.theSequence;
        control->theCommandCancelled = false;
    }
    // A response to a superseded command is still read, acknowledged and then dropped.
    return true;
}

bool CommonSocket::HandleBlock(QTcpSocket* socket, const ControlPtr& control, const QByteArray& record)
{
    restartTimer(control);
    control->theAwaitingBlock = false;
    control->theExpectingBytes = ControlRecord::kSize;
    const HeaderMessage header = control->theLastHeader;
    DataChannel& channel = ReceiveChannel(*control, header.theMessageType);
    const qint32 block = header.theBlockIndex;

    if (block == channel.theLastBlockReceived && header.theCounter == channel.theReceiveCounter)
        return Acknowledge(socket, control, header, "Failed to write to socket !sizeof(am) 1");

    if (channel.theFirstAfterAttach) {
        channel.theFirstAfterAttach = false;
        channel.theResendCountdown = 0;
        // The peer answers on this channel, so it has the block that was in flight.
        int inFlight = -1;
        {
            QMutexLocker lock(&channel.theSendMutex);
            if (channel.theHasData && channel.theLastBlockSent >= 0 && channel.theLastBlockSent != channel.theLastBlockAcked)
                inFlight = channel.theLastBlockSent;
        }
        if (inFlight >= 0)
            AcceptAck(control, channel, inFlight);
    }

    if (header.theCounter != channel.theReceiveCounter) {
        DiscardReceiveFile(*control, channel); // what is left of a file that never completed
        QMutexLocker lock(&control->theControlMutex);
        channel.theLastBlockReceived = -1;
        channel.theReceiveData.clear();
        channel.theReceiveCounter = header.theCounter;
        channel.theReceiveFailure.clear();
    }
    if (block != channel.theLastBlockReceived + 1) {
        EVKLog(EVKLog::Err) << "Block received out of sequence";
        _DoAbort(control, true);
        return false;
    }
    if (!StoreBlock(control, channel, header, record))
        return false;
    channel.theLastBlockReceived = block;
    if (block + 1 < header.theBlockCount)
        return Acknowledge(socket, control, header, "Failed to write to socket !sizeof(am) 2");
    // The complete message is handed on first; its acknowledgement waits in the writer, ahead of
    // anything the receiver then sends, and leaves right after. The peer sees the same order.
    const std::shared_ptr<SocketWriter> writer = WriterOf(control, socket);
    if (!writer) {
        if (!Acknowledge(socket, control, header, "Failed to write to socket !sizeof(am) 2"))
            return false;
        CompleteMessage(control, channel, header);
        return true;
    }
    const QByteArray ack = AckRecord(header);
    writer->Hold({{ack.constData(), ack.size()}});
    CompleteMessage(control, channel, header);
    if (writer->SendWaiting())
        return true;
    EVKLog(EVKLog::Err) << "Failed to write to socket !sizeof(am) 2";
    _DoAbort(control, true);
    return false;
}

bool CommonSocket::StoreBlock(const ControlPtr& control, DataChannel& channel, const HeaderMessage& header,
                              const QByteArray& record)
{
    const QByteArray payload = QByteArray::fromRawData(record.constData() + 1, header.thePayloadSize);
    const int type = header.theMessageType;
    if (type == eMsgEmptyFileTransfer || (type == eMsgFileTransfer && header.theBlockIndex == 0)) {
        EVKDispatchThread* thread = DispatchThreadOf(control->theNode);
        const EVKDispatchThread::FileAnnouncement announced = thread ? thread->GetFileAnnouncement()
                                                                     : EVKDispatchThread::FileAnnouncement();
        channel.theReceivePath = announced.thePath;
        channel.theReceiveSize = type == eMsgEmptyFileTransfer ? 0 : announced.theSize;
        channel.theReceiveFileIndex = announced.theNFile;
        channel.theReceiveFileCount = announced.theNFiles;
        if (type == eMsgEmptyFileTransfer)
            DoSigFileProgress(nameOf(channel.theReceivePath), 0, 0, channel.theReceiveFileIndex, channel.theReceiveFileCount);
    }
    if (type != eMsgFileTransfer) {
        QMutexLocker lock(&control->theControlMutex);
        channel.theReceiveData.append(payload);
        return true;
    }

    if (header.theBlockIndex == 0) {
        if (channel.theReceivePath.isEmpty())
            return ProtocolViolation(control->theConnectedSocket, control, QStringLiteral("a file without announced target"));
        OpenReceiveFile(*control, channel);
    }
    if (!channel.theReceiveFile)
        return ProtocolViolation(control->theConnectedSocket, control, QStringLiteral("a file block without its file"));
    DoSigFileProgress(nameOf(channel.theReceivePath), qint64(theSendBlockSize) * header.theBlockIndex + header.thePayloadSize,
                      channel.theReceiveSize, channel.theReceiveFileIndex, channel.theReceiveFileCount);
    if (channel.theReceiveFailure.isEmpty() && channel.theReceiveFile->write(payload) < payload.size()) {
        EVKLog(EVKLog::Err) << "Failed to write " << receiveFileName(channel);
        channel.theReceiveFailure = QStringLiteral("Failed to write ") + receiveFileName(channel);
    }
    return true;
}

QByteArray CommonSocket::AckRecord(const HeaderMessage& header)
{
    AckMessage ack;
    ack.theCounter = header.theCounter;
    ack.theBlockIndex = header.theBlockIndex;
    ack.theChannel = header.theChannel;
    return ack.Encode();
}

bool CommonSocket::Acknowledge(QTcpSocket* socket, const ControlPtr& control, const HeaderMessage& header,
                               const char* failure)
{
    if (!socket)
        return false;
    const QByteArray record = AckRecord(header);
    if (WriteTo(control, socket, {{record.constData(), record.size()}}))
        return true;
    EVKLog(EVKLog::Err) << failure;
    _DoAbort(control, true);
    return false;
}

void CommonSocket::CompleteMessage(const ControlPtr& control, DataChannel& channel, const HeaderMessage& header)
{
    const int type = header.theMessageType;
    if (type < 2) {
        bool answered = false;
        {
            QMutexLocker lock(&control->theControlMutex);
            if (header.theSequence == channel.theSequence) {
                channel.theReceiveMessageType = type;
                control->theWaitingForResponse = false;
                answered = true;
                // Only the error of the command waited for steps back: a late one of a
                // superseded command would leave the current response unrecognised.
                if (type == eMsgError)
                    --channel.theSequence;
            }
        }
        // Woken once the lock is free: a waiter woken under it would only block on it again.
        if (answered)
            control->theResponseCondition.wakeAll();
        return;
    }

    QString failure;
    if (type == eMsgFileTransfer) {
        failure = channel.theReceiveFailure;
        if (!channel.theReceiveFile->flush() && failure.isEmpty())
            failure = QStringLiteral("Failed to write ") + receiveFileName(channel);
        channel.theReceiveFile->close();
        delete channel.theReceiveFile;
        channel.theReceiveFile = nullptr;
        channel.theReceiveFailure.clear();
        if (failure.isEmpty()) {
            try {
                LockFile(channel.theReceivePath);
            } catch (const EVKError& locked) {
                failure = locked;
            }
        }
    }
    EVKDispatchThread* thread = DispatchThreadOf(control->theNode);
    if (!thread)
        return;
    const EVKMessageType messageType(short(header.theMessageType)); // the field read as signed
    {
        QMutexLocker lock(&control->theControlMutex);
        if (failure.isEmpty())
            thread->SetDispatchData(messageType, channel.theReceiveData, channel.theSequence);
        else
            thread->SetDispatchFailure(messageType, channel.theSequence, failure);
    }
    thread->Wake();
}

bool CommonSocket::HandleAck(const ControlPtr& control, const QByteArray& record)
{
    const AckMessage ack = AckMessage::Decode(record.constData());
    QTcpSocket* socket = control->theConnectedSocket;
    if (ack.theChannel > 1)
        return ProtocolViolation(socket, control, QStringLiteral("an acknowledgement on an unknown channel"));
    DataChannel& channel = ack.theChannel ? control->theChannelS : control->theChannelC;
    int lastSent;
    int lastAcked;
    bool hasData;
    quint8 counter;
    {
        QMutexLocker lock(&channel.theSendMutex);
        lastSent = channel.theLastBlockSent;
        lastAcked = channel.theLastBlockAcked;
        hasData = channel.theHasData;
        counter = channel.theMessageCounter;
    }
    // Another message's: one that an abort has dropped, even when the channel already holds the
    // next message and has not sent its first block yet.
    if (ack.theCounter != counter)
        return true;
    if (lastSent < 0)
        return ProtocolViolation(socket, control, QStringLiteral("an acknowledgement for nothing sent"));
    // A repeat, or one for the message that an abort has dropped meanwhile.
    if (ack.theBlockIndex == lastAcked || !hasData)
        return true;
    if (ack.theBlockIndex != lastAcked + 1)
        return ProtocolViolation(socket, control, QStringLiteral("an acknowledgement for a block not sent"));
    AcceptAck(control, channel, ack.theBlockIndex);
    return true;
}

void CommonSocket::AcceptAck(const ControlPtr&, DataChannel& channel, int block)
{
    {
        QMutexLocker lock(&channel.theSendMutex);
        if (block + 1 >= HeaderMessage::BlockCount(channel.PayloadLength())) {
            channel.DropPayload();
            channel.theHasData = false;
            channel.theSendCondition.wakeAll();
        }
        // After a resend was scheduled the block may be acknowledged before it is written again.
        channel.theLastBlockAcked = block;
        channel.theLastBlockSent = block;
    }
    NextSendStepAfterRead();
}

void CommonSocket::HandleAbort(const ControlPtr& control)
{
    if (theIsServerSocket) {
        QMutexLocker lock(&theMutex);
        control->theAbortPending = true; // echoed, so that the client's waiting command ends
    }
    if (theIsServerSocket) {
        NextSendStepAfterRead();
        // A file the client was sending is cancelled with its command: no part of it stays.
        AbandonReceiveFile(*control, ReceiveChannel(*control, eMsgFileTransfer), QStringLiteral("Cancelled by user"));
    }
    _DoAbort(control, false);
}

// A server writes a client's file with the client's rights; a client writes as itself.
void CommonSocket::OpenReceiveFile(SocketControl& control, DataChannel& channel)
{
    const QString name = receiveFileName(channel);
    channel.theReceiveFile = new QFile;
    int fd = -1;
    if (!RunWithPeerRights(control, [&] { fd = PeerFileRights::OpenForWriting(name); })) {
        EVKLog(EVKLog::Err) << "Failed to open " << name << ": the client may not write there";
        channel.theReceiveFailure = QStringLiteral("Not authorised");
        return;
    }
    if (fd < 0 || !channel.theReceiveFile->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        EVKLog(EVKLog::Err) << "Failed to open " << name;
        // The blocks are still taken and acknowledged; the transfer then fails with this text.
        channel.theReceiveFailure = QStringLiteral("Unable to open ") + name;
    }
}

// The partial file is removed; the message's remaining blocks are still taken and acknowledged,
// and the transfer then fails with the reason.
void CommonSocket::AbandonReceiveFile(SocketControl& control, DataChannel& channel, const QString& reason)
{
    if (!channel.theReceiveFile || !channel.theReceiveFile->isOpen())
        return;
    channel.theReceiveFile->close();
    const QString name = receiveFileName(channel);
    RunWithPeerRights(control, [&] { QFile::remove(name); });
    if (channel.theReceiveFailure.isEmpty())
        channel.theReceiveFailure = reason;
}

void CommonSocket::DiscardReceiveFile(SocketControl& control, DataChannel& channel)
{
    if (!channel.theReceiveFile)
        return;
    AbandonReceiveFile(control, channel, QString());
    delete channel.theReceiveFile;
    channel.theReceiveFile = nullptr;
}

bool CommonSocket::RunWithPeerRights(SocketControl& control, const std::function<void()>& work)
{
    if (!theIsServerSocket) {
        work();
        return true;
    }
    int uid;
    {
        QMutexLocker lock(&theMutex);
        uid = control.thePeerUid;
    }
    return PeerFileRights::Run(uid, work);
}

void CommonSocket::HandleNotification(const QByteArray& record)
{
    const NotificationMessage notification = NotificationMessage::Decode(record.constData());
    if (notification.theMain1 && EVKGetMainObject1())
        QCoreApplication::postEvent(EVKGetMainObject1(), new EVKNotificationEvent(notification.theCode));
    if (notification.theMain2 && EVKGetMainObject2())
        QCoreApplication::postEvent(EVKGetMainObject2(), new EVKNotificationEvent(notification.theCode));
}

bool CommonSocket::HandleIdent(QTcpSocket* socket, const QByteArray& record)
{
    const IdentMessage ident = IdentMessage::Decode(record.constData());
    const EVKNODE node = ident.Node();
    const quint16 ref = ident.theSocketControlRef();
    ControlPtr existing;
    {
        QMutexLocker lock(&theMutex);
        const auto found = _theSocketControl.find(node);
        if (found != _theSocketControl.end())
            existing = found->second;
    }
    const int uid = theIsServerSocket ? PeerFileRights::PeerUidOf(socket) : PeerFileRights::kUnidentified;
    // A session is taken over, or ended for a new one, only from the account it belongs to:
    // process id and computer key are no secret, so anyone else could name them.
    if (existing && theIsServerSocket) {
        int owner = PeerFileRights::kUnidentified;
        {
            QMutexLocker lock(&theMutex);
            owner = existing->thePeerUid;
        }
        if (uid != owner) {
            EVKLog(EVKLog::Err) << GetSocketType() << ": identification as " << QString::number(node.first) << "/"
                                << node.second << " from uid " << uid << " refused: the session is uid " << owner
                                << "'s; connection closed";
            socket->abort();
            return false;
        }
    }
    quint16 replyRef = 0;
    if (existing && existing->thePartnerRef == ref) {
        Reattach(socket, existing, uid, replyRef);
    } else {
        if (existing) {
            EVKLog(EVKLog::Err) << "iter->second->thePartnerRef != im->theSocketControlRef";
            _DoAbort(existing, true);
        }
        AttachNewNode(socket, node, ref, uid, replyRef);
    }
    if (theIsServerSocket)
        socket->write(IdentMessage(true, replyRef).Encode());
    PublishWriter(socket);
    OnConnectionAcked();
    return true;
}

CommonSocket::ControlPtr CommonSocket::Reattach(QTcpSocket* socket, const ControlPtr& control, int uid, quint16& replyRef)
{
    QTcpSocket* previous = nullptr;
    {
        QMutexLocker lock(&theMutex);
        control->thePeerUid = uid;
        if (control->theConnectedSocket && control->theConnectedSocket != socket) {
            // The old connection has not been seen to drop yet: it must not detach the new one.
            previous = control->theConnectedSocket;
            theSockets.erase(previous);
        }
        control->theConnectedSocket = socket;
        control->thePeerAddress = socket->peerAddress().toString();
        control->theChannelC.theFirstAfterAttach = true;
        control->theChannelS.theFirstAfterAttach = true;
        theSockets[socket] = control->theNode;
        ++control->theConnection.theDropouts;
        replyRef = control->theOwnRef;
    }
    DataChannel& own = control->OwnChannel();
    {
        QMutexLocker lock(&own.theSendMutex);
        if (own.theHasData && own.theLastBlockSent == own.theLastBlockAcked + 1)
            own.theResendCountdown = theResendCountdownSecs;
    }
    if (previous)
        previous->abort();
    restartTimer(control);
    NextSendStepAfterRead();
    return control;
}

CommonSocket::ControlPtr CommonSocket::AttachNewNode(QTcpSocket* socket, const EVKNODE& node, quint16 ref, int uid,
                                                     quint16& replyRef)
{
    AbortDetachedOfComputer(node.second, uid);
    const QString peerAddress = socket->peerAddress().toString();
    ControlPtr control;
    {
        QMutexLocker lock(&theMutex);
        control = std::make_shared<SocketControl>(theIsServerSocket);
        control->thePeerUid = uid;
        if (!theIsServerSocket)
            control->theOwnRef = theIdentRefSent;
        control->theConnectedSocket = socket;
        control->thePeerAddress = peerAddress;
        control->thePartnerRef = ref;
        control->theNode = node;
        control->theName = TargetName();
        replyRef = control->theOwnRef;
        theSockets[socket] = node;
        _theSocketControl[node] = control;
    }
    StartKeptAliveTimer(*control);
    EnsureDispatchThread(node, peerAddress);
    return control;
}

// A new process of a computer replaces the detached controls of that computer's earlier ones,
// those of its own account only: every local process has the same computer key.
void CommonSocket::AbortDetachedOfComputer(const QString& computerKey, int uid)
{
    for (;;) {
        ControlPtr gone;
        {
            QMutexLocker lock(&theMutex);
            for (const auto& entry : _theSocketControl) {
                if (entry.first.second == computerKey && !entry.second->theConnectedSocket
                    && entry.second->thePeerUid == uid) {
                    gone = entry.second;
                    break;
                }
            }
        }
        if (!gone)
            return;
        _DoAbort(gone, true);
    }
}

void CommonSocket::StartKeptAliveTimer(SocketControl& control)
{
    QTimer* timer = new QTimer;
    timer->setInterval(theKeptAliveTimeoutMs);
    if (theIsServerSocket) {
        timer->setProperty("evknode.first", control.theNode.first);
        timer->setProperty("evknode.second", control.theNode.second);
    }
    QObject::connect(timer, SIGNAL(timeout()), SocketObject(), SLOT(OnKeptAliveTimeout()));
    control.theKeptAliveTimer = timer;
    timer->start();
}

void CommonSocket::EnsureDispatchThread(const EVKNODE& node, const QString& peerAddress)
{
    const QString password = GetPwd(peerAddress);
    QMutexLocker lock(&theMutex);
    EVKDispatchThread*& thread = theDispatchThreads[node];
    if (!thread)
        thread = new EVKDispatchThread(theIsServerSocket, node, peerAddress, password);
    if (!thread->isRunning())
        thread->start(QThread::InheritPriority);
}

EVKDispatchThread* CommonSocket::DispatchThreadOf(const EVKNODE& node)
{
    QMutexLocker lock(&theMutex);
    const auto found = theDispatchThreads.find(node);
    return found == theDispatchThreads.end() ? nullptr : found->second;
}
