// The sending half of the engine: queuing a message on its channel, sending a command and waiting
// for its response, and writing the next record on the socket's thread.

#include "evk/evkcomms/commonsocket.h"

#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcomms/evkdispatchthread.h"
#include "evk/evkcomms/inflatebudget.h"
#include "evk/evkcommon/blowfishz.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>

#include <initializer_list>

// Test hook: when gTestFailFileLocation names _SendCommand and gTestFailFile equals the transfer's
// progress name, _SendCommand fails between the setup response and the file body. It clears both
// strings as it does so, and the hook fires once per setting.
QString gTestFailFileLocation;
QString gTestFailFile;

namespace {
// Longest single wait in ReserveChannel. Its loop also polls flags such as theAborted and the
// state of the dispatch thread, so a change that wakes nobody is still noticed after at most one
// slice. kResponseSliceMs does the same for WaitForResponse.
const int kSendSliceMs = 100;
const int kResponseSliceMs = 500;

// One block claimed for writing: its header and where its bytes are.
struct ClaimedBlock
{
    HeaderMessage header;
    QByteArray data; // shared with the channel, not copied
    // Borrowed from the channel and never deleted through the claim; null when the payload is in
    // data.
    QIODevice* file = nullptr;
    qint64 from = 0;
    int length = 0;
    QString fileName;
    int fileIndex = 0;
    int fileCount = 0;
};

// Marks the channel's next block as sent and describes it; false when no block may go now (no
// message, or the last block still waits for its acknowledgement). dataOnly also refuses a message
// that a file carries or that reports file progress: those are written on the socket's thread.
bool claimBlock(DataChannel& channel, int blockSize, bool dataOnly, ClaimedBlock& out)
{
    QMutexLocker lock(&channel.theSendMutex);
    if (!channel.theHasData || !channel.HasPayload() || channel.theLastBlockSent != channel.theLastBlockAcked)
        return false;
    if (dataOnly && (channel.theFile || channel.theMessageType == eMsgEmptyFileTransfer))
        return false;
    // Blocks go strictly one at a time. A new message starts with both counters at -1, so its
    // first index is 0, and the next claim is refused until the acknowledged index has caught up
    // with the sent one.
    const int index = channel.theLastBlockAcked + 1;
    channel.theLastBlockSent = index;
    const qint64 total = channel.PayloadLength();
    out.from = qint64(index) * blockSize;
    // The last block is the short one. With blockSize 65535 and a payload of 150000 bytes, blocks
    // 0 and 1 carry 65535 bytes each, and block 2 starts at 131070 and carries the remaining
    // 18930.
    out.length = int(qMin<qint64>(blockSize, total - out.from));
    channel.theLastSendTime = QDateTime::currentDateTimeUtc();
    out.header.theChannel = channel.theId == 'C' ? 0 : 1;
    out.header.theCounter = channel.theMessageCounter;
    out.header.theMessageType = quint16(channel.theMessageType);
    out.header.theBlockIndex = index;
    out.header.theBlockCount = HeaderMessage::BlockCount(total);
    out.header.thePayloadSize = out.length;
    out.header.theSequence = channel.theSendSequence;
    out.file = channel.theFile;
    out.data = channel.theData;
    out.fileName = channel.theFileName;
    out.fileIndex = channel.theFileIndex;
    out.fileCount = channel.theFileCount;
    return true;
}

// Takes a claim back when its block could not be written; nothing when the channel moved on.
void unclaimBlock(DataChannel& channel, const ClaimedBlock& block)
{
    QMutexLocker lock(&channel.theSendMutex);
    const int index = block.header.theBlockIndex;
    // The counter and both indexes must still be those of the claim. If another message has
    // started or an acknowledgement has arrived, stepping theLastBlockSent back would make the
    // channel send a wrong block.
    if (channel.theHasData && channel.theMessageCounter == block.header.theCounter && channel.theLastBlockSent == index
        && channel.theLastBlockAcked == index - 1)
        channel.theLastBlockSent = index - 1;
}

EVKError engineError(const char* message)
{
    return EVKError(QString::fromLatin1(message), QStringLiteral(__FILE__), __LINE__);
}

// False when no QCoreApplication exists, so a process without one may call the blocking methods
// from whichever thread it likes.
bool onApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The file-name part of a transfer's "target", cut before its last "#" on a client.
QString progressName(const std::vector<QString>& args, bool cutAtHash)
{
    const QString target = EVKArgs::NamedArg(args, QStringLiteral("target"), true);
    if (cutAtHash)
        return TransferName(target);
    QString folder;
    QString name;
    SplitPath(target, folder, name);
    return name;
}

// Clears the send reservation and marks the control idle when a sender leaves early.
class SendReservation
{
public:
    SendReservation(SocketControl& control, DataChannel& channel)
        : theControl(control)
        , theChannel(channel)
    {
    }
    ~SendReservation()
    {
        if (!theReleased)
            Release(false);
    }
    // Marks the channel busy with its new message (queued true) or free again.
    void Release(bool queued)
    {
        // Set first so that the destructor does not release a second time; by then another sender
        // may already hold the channel.
        theReleased = true;
        {
            // theSendMutex is dropped at the end of this block, before theMutex is taken.
            // NextDataChannelToSend locks theMutex first and theSendMutex inside it, so holding
            // both here in the opposite order could deadlock.
            QMutexLocker lock(&theChannel.theSendMutex);
            theChannel.theReserved = false;
            // Waiters are woken only when the channel is really free. After a message was queued,
            // theHasData keeps them waiting anyway.
            if (!queued)
                theChannel.theSendCondition.wakeAll();
        }
        QMutexLocker lock(&CommonSocket::theMutex);
        theControl.theSendIdle = true;
        theControl.theSendIdleCondition.wakeAll();
    }

private:
    SocketControl& theControl;
    DataChannel& theChannel;
    bool theReleased = false;
};
}

// Payload bytes per block, not counting the encoded header and the one-byte mark written before
// them.
int CommonSocket::theSendBlockSize = 65535;
int CommonSocket::theAckTimeoutSecs = 10;
int CommonSocket::theResponseTimeoutSecs = 300;
// 256 MiB, that is 268435456 bytes.
qint64 CommonSocket::theMaxMessageBytes = qint64(256) * 1024 * 1024;
int CommonSocket::theKeptAliveTimeoutMs = 10000;

bool CommonSocket::event(QEvent* event)
{
    if (event->type() != kNextSendEventType)
        return false;
    DoNextSendEvent();
    return true;
}

void CommonSocket::OnConnectionAcked()
{
}

void CommonSocket::OnNextSendEventTimed()
{
    DoNextSendEvent();
    theTimedSendPending = false;
}

// Types from 2 up are commands, lower ones are responses. Channel C carries the client's commands
// and the server's responses, channel S the server's commands and the client's responses. For
// example, a server sending type 1 gets false == true, which is false, and so channel C.
DataChannel& CommonSocket::SendChannel(SocketControl& control, int type) const
{
    const bool command = type >= 2;
    return command == theIsServerSocket ? control.theChannelS : control.theChannelC;
}

// Exact mirror of SendChannel: what one side sends on a channel, the other side must look up on
// the same one. A server receiving a command gets true == true and so channel C. Change both
// methods together.
DataChannel& CommonSocket::ReceiveChannel(SocketControl& control, int type) const
{
    const bool command = type >= 2;
    return command == theIsServerSocket ? control.theChannelC : control.theChannelS;
}

// Takes ownership of file, also when it fails; a null file is fine.
EVKError CommonSocket::_Send(const EVKMessageType& type, const std::vector<QString>& args, const EVKNODE& node,
                             quint8 sequence, QFile* file)
{
    ControlPtr control;
    {
        QMutexLocker lock(&theMutex);
        control = LockedFindControl(node);
    }
    if (!control) {
        delete file;
        return engineError("Not connected");
    }
    return SendOn(control, type.number(), args, sequence, file);
}

// Queues one message and returns without waiting for its acknowledgement. The steps are: check
// that the message is still wanted, reserve the channel, build the payload with no lock held,
// publish it under theSendMutex, then try to write the first block. A given payload is sent as it
// is and args are ignored. Success means queued or deliberately dropped, not delivered.
EVKError CommonSocket::SendOn(const ControlPtr& control, int type, const std::vector<QString>& args, quint8 sequence,
                              QFile* file, const QByteArray* payload)
{
    // Owning the file from the first line on deletes it on each early return below, including the
    // ones that report success.
    std::unique_ptr<QFile> ownedFile(file);
    DataChannel& channel = SendChannel(*control, type);
    QString peerAddress;
    {
        QMutexLocker lock(&theMutex);
        QMutexLocker controlLock(&control->theControlMutex);
        if (control->theAborted)
            return engineError("Not connected");
        if (channel.theSequence != sequence)
            return EVKError(); // answers a command that a newer one has superseded
        // Dropping the command counts as success here because the cancellation is reported later:
        // theCommandCancelled stays set, and WaitForResponse turns it into "Cancelled by user".
        if (type >= 2 && control->theCommandCancelled)
            return EVKError();
        peerAddress = control->thePeerAddress;
    }

    EVKError error;
    if (!ReserveChannel(*control, channel, error))
        return error;
    // Created only once ReserveChannel has succeeded, since its destructor frees the channel and
    // would otherwise free another sender's reservation. It also covers the exceptions that
    // building the payload can throw.
    SendReservation reservation(*control, channel);

    // A login is built without a password, and so is compressed but not encrypted.
    const QString password = type == eMsgLogin ? QString() : GetPwd(peerAddress);
    QByteArray data;
    QIODevice* payloadFile = nullptr;
    if (ownedFile) {
        payloadFile = BuildFilePayload(ownedFile.release(), password);
        // Deferred deletion happens on the socket's thread, which then owns the file.
        payloadFile->moveToThread(SocketObject()->thread());
    } else {
        data = payload ? *payload : BuildPayload(type, args, password);
    }

    {
        QMutexLocker lock(&channel.theSendMutex);
        channel.theMessageType = type;
        channel.theData = data;
        channel.theFile = payloadFile;
        // Minus one in both counters means nothing sent and nothing outstanding, which lets
        // claimBlock take block 0 at once.
        channel.theLastBlockSent = -1;
        channel.theLastBlockAcked = -1;
        channel.theSendSequence = sequence;
        ++channel.theMessageCounter;
        channel.theHasData = true;
    }
    // Must follow the block above: theHasData is already true when theReserved is cleared, so
    // there is no moment at which another sender could find the channel free and overwrite the
    // message.
    reservation.Release(true);
    if (!SendFirstBlock(control, channel))
        PostNextSendEvent(false);
    return EVKError();
}

// The sender's thread writes the first block itself when the connection has nothing waiting: the
// socket's thread need not be woken for it. False: the socket's thread must take the next step.
bool CommonSocket::SendFirstBlock(const ControlPtr& control, DataChannel& channel)
{
    // Held as a shared pointer, so the writer outlives theMutex being released even if the control
    // gets another one meanwhile.
    std::shared_ptr<SocketWriter> writer;
    {
        QMutexLocker lock(&theMutex);
        // Control records that wait go first, as the socket's thread would send them.
        if (!control->theConnectedSocket || !control->theWriter || control->theWriter->Socket() != control->theConnectedSocket
            || control->theAbortPending || control->theNotifyMain1 || control->theNotifyMain2)
            return false;
        writer = control->theWriter;
    }
    ClaimedBlock block;
    if (!claimBlock(channel, theSendBlockSize, true, block))
        return false;
    const QByteArray record = block.header.Encode();
    // The pieces hold bare pointers. record and block.data must stay alive until Send returns, and
    // block.data keeps its share of the bytes even if the channel is given other data.
    switch (writer->Send({{record.constData(), record.size()}, {"P", 1}, {block.data.constData() + block.from, block.length}})) {
    case SocketWriter::Sent:
        return true;
    // The claim stands, because the writer has kept the record. Returning false makes SendOn post
    // a send event, and DoNextSendEvent begins by flushing such backlogs.
    case SocketWriter::Queued:
        return false;
    case SocketWriter::Closed:
        break;
    }
    // Nothing was taken by the writer, so the block is given back and can be claimed again on the
    // socket's thread.
    unclaimBlock(channel, block);
    return false;
}

// Waits until no other message occupies the channel and reserves it for this sender.
bool CommonSocket::ReserveChannel(SocketControl& control, DataChannel& channel, EVKError& error)
{
    // Converted to qint64 before the multiplication, so that a large timeout does not overflow
    // int. The deadline covers the whole wait, not one slice.
    const QDeadlineTimer deadline(qint64(theResponseTimeoutSecs) * 1000);
    QMutexLocker lock(&channel.theSendMutex);
    while ((channel.theHasData || channel.theReserved) && !control.theAborted) {
        // A dispatch thread that is being ended must not wait for an acknowledgement that the
        // thread ending it would have to read.
        if (EVKDispatchThread::IsThreadAborting()) {
            error = engineError("Failed: connection error");
            return false;
        }
        if (deadline.hasExpired()) {
            EVKLog(EVKLog::Err) << "No acknowledgement from the peer: channel " << channel.theId << " stays busy";
            error = engineError("Failed: connection error");
            return false;
        }
        channel.theSendCondition.wait(&channel.theSendMutex, kSendSliceMs);
    }
    if (control.theAborted) {
        error = engineError("Abort");
        return false;
    }
    // A free channel must have no payload left. Publishing over one would lose the old data or
    // file pointer.
    if (channel.HasPayload()) {
        error = engineError("Internal error");
        return false;
    }
    channel.theReserved = true;
    // Released before theMutex is taken, for the same lock order as in SendReservation::Release.
    // theReserved already keeps other senders out in between.
    lock.unlock();
    QMutexLocker idleLock(&theMutex);
    control.theSendIdle = false;
    return true;
}

QByteArray CommonSocket::BuildPayload(int type, const std::vector<QString>& args, const QString& password) const
{
    return BuildWirePayload(type, EVKArgs::AsByteArray(args), password);
}

// Without a password, or for a login, the wire bytes are only compressed. Otherwise BlowFishZ
// encrypts them with its compression switched on, and DecodeResponse must pass the same last
// argument to read them back.
QByteArray CommonSocket::BuildWirePayload(int type, const QByteArray& wire, const QString& password) const
{
    if (password.isEmpty() || type == eMsgLogin)
        return CompressPayload(wire);
    QBuffer input;
    input.setData(wire);
    input.open(QIODevice::ReadOnly);
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    if (!BlowFishZ(true, password, &input, &output, true))
        _EVKThrow(QStringLiteral("Encryption error"), __FILE__, __LINE__);
    return output.data();
}

// A server with a password sends the file encrypted (not compressed) from a temporary copy.
QIODevice* CommonSocket::BuildFilePayload(QFile* file, const QString& password)
{
    // The file itself goes out unchanged and the caller gets the same pointer back. In the other
    // case the original is deleted when source leaves scope, and the caller owns the temporary
    // copy instead.
    if (!theIsServerSocket || password.isEmpty())
        return file;
    std::unique_ptr<QFile> source(file);
    std::unique_ptr<QTemporaryFile> encrypted(new QTemporaryFile);
    if (!encrypted->open() || (!source->isOpen() && !source->open(QIODevice::ReadOnly))
        || !BlowFishZ(true, password, source.get(), encrypted.get(), false))
        _EVKThrow(QStringLiteral("Encryption error"), __FILE__, __LINE__);
    source->close();
    // Encrypting left the position at the end; the copy is handed over rewound.
    encrypted->seek(0);
    return encrypted.release();
}

// Sends a command and blocks until its response is decoded into response. A file takes two
// messages: a setup command with the file's size, whose response is awaited, then the body, whose
// response is not. The next command on the node collects that one through BeginCommand, so a
// failure of the file body surfaces there.
EVKError CommonSocket::_SendCommand(const EVKMessageType& type, const std::vector<QString>& args,
                                    EVKParsedArgs* response, const EVKNODE& node, QFile* file)
{
    // From here on the file is deleted on each return, until it is released to SendOn.
    std::unique_ptr<QFile> ownedFile(file);
    // eMsgSetupFileTransfer is produced by this method itself and refused from callers; they ask
    // for eMsgFileTransfer.
    if (!response || type.number() == eMsgSetupFileTransfer || (file && type.number() != eMsgFileTransfer))
        return engineError("Internal error");
    const bool pingOfUpdater = type.number() == eMsgPing && _EVKGetProgramNameBase() == QLatin1String("evkupdate");
    if (onApplicationThread() && !pingOfUpdater)
        return engineError("Internal error"); // the application's thread must never block here

    ControlPtr control;
    QString password;
    // A default EVKError means success, so !!failed reads as "there is an error". The error may
    // belong to a file sent by an earlier call, in which case this command is not sent at all.
    EVKError failed = BeginCommand(node, response, control, password);
    if (!!failed)
        return failed;
    DataChannel& own = control->OwnChannel();

    const bool sendsFile = type.number() == eMsgFileTransfer;
    int sendType = sendsFile ? int(eMsgSetupFileTransfer) : type.number();
    std::vector<QString> sendArgs = args;
    if (sendsFile) {
        if (!ownedFile || !ownedFile->exists())
            return engineError("File error");
        const qint64 size = ownedFile->size();
        // An empty file has no body to follow, so a single message replaces the setup and body
        // pair and its response ends the exchange.
        if (size == 0)
            sendType = eMsgEmptyFileTransfer;
        EVKArgs::MakeArg(sendArgs, QStringLiteral("file_size"), QString::number(size));
        PrepareFileProgress(own, args);
    }

    const quint8 sequence = NextCommandSequence(*control);
    const EVKError sent = SendOn(control, sendType, sendArgs, sequence, nullptr);
    // An abort command gets no response, so the waiting flag that NextCommandSequence set is taken
    // back just as after a failed send.
    if (!!sent || sendType == eMsgAbort) {
        QMutexLocker lock(&control->theControlMutex);
        control->theFileResponsePending = false;
        control->theWaitingForResponse = false;
        return sent;
    }
    // An empty file leaves no pending body response from which BeginCommand could read the
    // file_id, so the id comes from the arguments.
    if (sendType == eMsgEmptyFileTransfer) {
        QMutexLocker lock(&control->theControlMutex);
        own.theAckedFiles.push_back(EVKArgs::NamedArg(args, QStringLiteral("file_id"), true));
    }

    {
        QMutexLocker lock(&control->theControlMutex);
        failed = ReceiveResponse(*control, own, response, password, lock);
        if (!!failed)
            return failed;
    }
    if (sendType != eMsgSetupFileTransfer)
        return EVKError();

    if (gTestFailFileLocation == QLatin1String("CommonSocket::_SendCommand")
        && progressName(args, !theIsServerSocket) == gTestFailFile) {
        gTestFailFileLocation.clear();
        gTestFailFile.clear();
        return engineError("TEST ERROR _SC");
    }
    if (!ownedFile->exists() || (!ownedFile->isOpen() && !ownedFile->open(QIODevice::ReadOnly)))
        return engineError("File error");
    {
        // The setup exchange ended with this flag cleared. It has to be set again before the body
        // goes out: the response could arrive before SendOn returns, and setting the flag
        // afterwards would make a finished exchange look open.
        QMutexLocker lock(&control->theControlMutex);
        control->theWaitingForResponse = true;
    }
    // The body reuses the setup's sequence number, since both belong to one command; SendOn drops
    // it if a newer command has started meanwhile.
    const EVKError fileSent = SendOn(control, eMsgFileTransfer, std::vector<QString>(), sequence, ownedFile.release());
    QMutexLocker lock(&control->theControlMutex);
    if (!!fileSent) {
        control->theFileResponsePending = false;
        control->theWaitingForResponse = false;
        return fileSent;
    }
    // Tells the next BeginCommand that a response must be collected before anything else is sent.
    control->theFileResponsePending = true;
    return EVKError();
}

// Finds the control of node and the password for its peer. The password is looked up after
// theMutex is released. False leaves password untouched.
bool CommonSocket::FindPeer(const EVKNODE& node, ControlPtr& control, QString& password)
{
    QString peerAddress;
    {
        QMutexLocker lock(&theMutex);
        control = LockedFindControl(node);
        if (!control)
            return false;
        peerAddress = control->thePeerAddress;
    }
    password = GetPwd(peerAddress);
    return true;
}

// Opens a command exchange. If an earlier file body still waits for its response, that response is
// received into the caller's response object, and the real one later replaces it.
EVKError CommonSocket::BeginCommand(const EVKNODE& node, EVKParsedArgs* response, ControlPtr& control, QString& password)
{
    if (!FindPeer(node, control, password))
        return engineError("Not connected");
    // The response of a file sent earlier comes first.
    DataChannel& own = control->OwnChannel();
    QMutexLocker lock(&control->theControlMutex);
    if (!control->theFileResponsePending)
        return EVKError();
    // Cleared before the wait, so that a failed exchange is reported once and not again by the
    // command after it.
    control->theFileResponsePending = false;
    const EVKError failed = ReceiveResponse(*control, own, response, password, lock);
    // ReceiveResponse returns with theControlMutex held again, which is the lock that guards
    // theAckedFiles.
    if (!failed)
        own.theAckedFiles.push_back(response->NamedScalar(QStringLiteral("file_id"), true));
    return failed;
}

// Starts a new exchange. The waiting flag is raised before the command is sent, so an early
// response cannot be missed. The number is a quint8 and wraps from 255 to 0; SendOn compares it
// for equality only, so the wrap does no harm there.
quint8 CommonSocket::NextCommandSequence(SocketControl& control)
{
    QMutexLocker lock(&control.theControlMutex);
    control.theWaitingForResponse = true;
    return ++control.OwnChannel().theSequence;
}

// Builds the payload ahead of time for _StartCommand. It is encoded with the password of this
// node's peer, so it fits that peer only. An empty result means the node is not connected, and
// _StartCommand refuses an empty payload.
QByteArray CommonSocket::_PrepareCommand(const EVKMessageType& type, const std::vector<QString>& args, const EVKNODE& node)
{
    ControlPtr control;
    QString password;
    return FindPeer(node, control, password) ? BuildPayload(type.number(), args, password) : QByteArray();
}

// The same for arguments that are already in wire form.
QByteArray CommonSocket::_PrepareCommand(const EVKMessageType& type, const QByteArray& wire, const EVKNODE& node)
{
    ControlPtr control;
    QString password;
    return FindPeer(node, control, password) ? BuildWirePayload(type.number(), wire, password) : QByteArray();
}

// First half of _SendCommand for a prepared payload: it sends and returns, and _FinishCommand
// waits for the response. File transfers are refused because they need more than one message, and
// an abort because no response follows it. Like _SendCommand it may block, on an earlier file's
// response or on a busy channel.
EVKError CommonSocket::_StartCommand(const EVKMessageType& type, const QByteArray& payload, const EVKNODE& node)
{
    const int number = type.number();
    if (payload.isEmpty() || number < 2 || number == eMsgFileTransfer || number == eMsgSetupFileTransfer
        || number == eMsgEmptyFileTransfer || number == eMsgAbort || onApplicationThread())
        return engineError("Internal error");
    ControlPtr control;
    QString password;
    EVKParsedArgs fileResponse;
    const EVKError failed = BeginCommand(node, &fileResponse, control, password);
    if (!!failed)
        return failed;
    const quint8 sequence = NextCommandSequence(*control);
    const EVKError sent = SendOn(control, number, std::vector<QString>(), sequence, nullptr, &payload);
    if (!!sent) {
        QMutexLocker lock(&control->theControlMutex);
        control->theWaitingForResponse = false;
    }
    return sent;
}

// Waits for the response to the command last started on node. A control tracks one exchange at a
// time, with one waiting flag and one receive buffer, so finish a command before starting the
// next.
EVKError CommonSocket::_FinishCommand(const EVKNODE& node, EVKParsedArgs* response)
{
    if (!response)
        return engineError("Internal error");
    ControlPtr control;
    QString password;
    if (!FindPeer(node, control, password))
        return engineError("Not connected");
    QMutexLocker lock(&control->theControlMutex);
    return ReceiveResponse(*control, control->OwnChannel(), response, password, lock);
}

void CommonSocket::PrepareFileProgress(DataChannel& own, const std::vector<QString>& args)
{
    // claimBlock copies these fields under the same mutex. A count or index that is not a number
    // becomes 0.
    QMutexLocker lock(&own.theSendMutex);
    own.theFileCount = EVKArgs::NamedArg(args, QStringLiteral("nfiles"), true).toInt();
    own.theFileIndex = EVKArgs::NamedArg(args, QStringLiteral("nfile"), true).toInt();
    own.theFileName = progressName(args, !theIsServerSocket);
}

// Waits, with theControlMutex held, until the reader has the response or the exchange failed.
EVKError CommonSocket::WaitForResponse(SocketControl& control, QMutexLocker& lock)
{
    Q_UNUSED(lock);
    // One deadline for the whole wait; waking up after each slice does not extend it.
    const QDeadlineTimer deadline(qint64(theResponseTimeoutSecs) * 1000);
    for (;;) {
        // Checked before the waiting flag, so an aborted connection reports failure even if the
        // flag has been cleared as well.
        if (EVKDispatchThread::IsThreadAborting() || control.theAborted) {
            control.theFileResponsePending = false;
            control.theWaitingForResponse = false;
            // The cancellation is consumed here. Left set, it would make SendOn drop the next
            // command and that command report itself as cancelled.
            if (control.theCommandCancelled) {
                control.theCommandCancelled = false;
                return engineError("Cancelled by user");
            }
            return engineError("Failed: connection error");
        }
        if (control.theCommandCancelled) {
            control.theCommandCancelled = false;
            control.theFileResponsePending = false;
            control.theWaitingForResponse = false;
            return engineError("Cancelled by user");
        }
        // A cleared flag is the sign that the response is complete in the own channel's receive
        // buffer.
        if (!control.theWaitingForResponse)
            return EVKError();
        if (deadline.hasExpired()) {
            control.theFileResponsePending = false;
            control.theWaitingForResponse = false;
            EVKLog(EVKLog::Err) << "No response within " << theResponseTimeoutSecs << " seconds";
            return engineError("Failed: connection error");
        }
        // Gives up theControlMutex while waiting and holds it again on return, so the flags are
        // read under the lock in each round.
        control.theResponseCondition.wait(&control.theControlMutex, kResponseSliceMs);
    }
}

// With theControlMutex held: the response once it has come, decoded.
EVKError CommonSocket::ReceiveResponse(SocketControl& control, DataChannel& own, EVKParsedArgs* response,
                                       const QString& password, QMutexLocker& lock)
{
    const EVKError failed = WaitForResponse(control, lock);
    if (!!failed)
        return failed;
    // Shared, not copied: the reader starts a new buffer for a later message.
    const QByteArray payload = own.theReceiveData;
    const int type = own.theReceiveMessageType;
    // A large payload inflates for a while: the socket's thread, which takes this lock for every
    // block of the peer, must not wait for it meanwhile.
    lock.unlock();
    const EVKError decoded = DecodeResponse(control, payload, type, response, password);
    lock.relock();
    return decoded;
}

// Undoes the encoding of BuildWirePayload and parses the result into response. An error message
// from the peer becomes the returned EVKError, while response still holds its arguments. Call it
// without theControlMutex: the abort check below locks that mutex itself.
EVKError CommonSocket::DecodeResponse(SocketControl& control, const QByteArray& payload, int type,
                                      EVKParsedArgs* response, const QString& password)
{
    QByteArray wire;
    InflateBudget::Share share;
    if (password.isEmpty()) {
        // The size the payload claims to inflate to is checked and reserved before any inflating.
        // A negative value marks a payload that cannot be read.
        const qint64 claimed = ClaimedPayloadBytes(payload);
        if (claimed < 0)
            return engineError("Damaged message");
        // The share lives until the method returns, so the budget covers the parsing of the
        // inflated bytes as well. The callback lets the wait for a share end when the connection
        // or the dispatch thread is aborted.
        share = InflateBudget::Take(claimed, [&control] {
            QMutexLocker lock(&control.theControlMutex);
            return control.theAborted || EVKDispatchThread::IsThreadAborting();
        });
        if (!share.granted())
            return engineError("Too many large messages at once");
        if (!UncompressPayload(payload, wire))
            return engineError("Damaged message");
    } else {
        QBuffer input;
        input.setData(payload);
        input.open(QIODevice::ReadOnly);
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        if (!BlowFishZ(false, password, &input, &output, true))
            _EVKThrow(QStringLiteral("Encryption error"), __FILE__, __LINE__);
        wire = output.data();
    }
    // Only a parse failure is turned into a returned error here; a decryption failure above leaves
    // the method as an exception.
    try {
        response->FromRaw(wire);
    } catch (const EVKError& malformed) {
        return malformed;
    }
    if (type != eMsgError)
        return EVKError();
    QString message = response->NamedScalar(QStringLiteral("msg"), true);
    if (message.isEmpty())
        message = QStringLiteral("Internal error"); // an error must never read as success
    EVKError failure(message, response->NamedScalar(QStringLiteral("file"), true),
                     response->NamedScalar(QStringLiteral("line"), true).toUInt());
    // The id tells the caller which file failed, which matters because BeginCommand may report it
    // during a later, unrelated command.
    if (response->HasNamedArg(QStringLiteral("file_id")))
        failure.SetFileId(response->NamedScalar(QStringLiteral("file_id"), true));
    return failure;
}

// Appends the ids to out, keeping what is already there, and empties the list, so each id is
// handed out once. An unknown node leaves out unchanged.
void CommonSocket::_PopAckedSentFiles(const EVKNODE& node, std::vector<QString>& out, bool channelS)
{
    ControlPtr control;
    {
        QMutexLocker lock(&theMutex);
        control = LockedFindControl(node);
    }
    if (!control)
        return;
    DataChannel& channel = channelS ? control->theChannelS : control->theChannelC;
    QMutexLocker lock(&control->theControlMutex);
    out.insert(out.end(), channel.theAckedFiles.begin(), channel.theAckedFiles.end());
    channel.theAckedFiles.clear();
}

// Picks the next channel in turn, so that one busy peer cannot starve the others. Null means
// nothing can be sent now. chosen keeps the control alive while the caller uses the returned
// pointer.
DataChannel* CommonSocket::NextDataChannelToSend(ControlPtr& chosen)
{
    QMutexLocker lock(&theMutex);
    std::vector<ControlPtr> controls;
    std::vector<EVKNODE> nodes;
    if (theIsServerSocket) {
        for (const auto& entry : _theSocketControl) {
            nodes.push_back(entry.first);
            controls.push_back(entry.second);
        }
    } else if (ControlPtr own = LockedFindControl(EVKNODE())) {
        nodes.push_back(own->theNode);
        controls.push_back(own);
    }
    if (controls.empty())
        return nullptr;

    const size_t n = controls.size();
    size_t index = 0;
    int channel = theLastChannel;
    if (theIsServerSocket) {
        // A server resumes just after the pair served last. With nodes A and B and A's channel C
        // last, the order is A/S, B/C, B/S, A/C; after A's channel S it is B/C, B/S, A/C, A/S.
        const auto last = std::find(nodes.begin(), nodes.end(), theLastNode);
        if (last != nodes.end()) {
            index = size_t(last - nodes.begin());
            if (theLastChannel == 1)
                index = (index + 1) % n;
            channel = theLastChannel == 1 ? 0 : 1;
        } else {
            // The node served last is gone, so the turn restarts near the front. With a single
            // control left, 1 % n is 0 and the index stays in range.
            index = theLastChannel == 0 ? 0 : 1 % n;
            channel = theLastChannel == 0 ? 1 : 0;
        }
    }

    // Two channels per control, so 2 * n steps look at each pair once. The position is stored on
    // each step and carries over to the next call.
    for (size_t visit = 0; visit < 2 * n; ++visit) {
        SocketControl& control = *controls[index];
        theLastNode = nodes[index];
        theLastChannel = channel;
        if (control.theConnectedSocket) {
            // A waiting notification or abort belongs to the whole connection. The channel
            // returned here only has to be non-null: DoNextSendEvent sends the control record and
            // does not use it.
            if ((theIsServerSocket && (control.theNotifyMain1 || control.theNotifyMain2)) || control.theAbortPending) {
                chosen = controls[index];
                return channel ? &control.theChannelS : &control.theChannelC;
            }
            DataChannel& candidate = channel ? control.theChannelS : control.theChannelC;
            QMutexLocker sendLock(&candidate.theSendMutex);
            // Only a preview, since theSendMutex is released on return. A sender's thread may take
            // the block first through SendFirstBlock, so WriteBlock claims it again and accepts a
            // refusal.
            if (candidate.theHasData && candidate.HasPayload() && candidate.theLastBlockSent == candidate.theLastBlockAcked) {
                chosen = controls[index];
                return &candidate;
            }
        }
        if (channel == 1)
            index = (index + 1) % n;
        channel = channel ? 0 : 1;
    }
    return nullptr;
}

// One step of sending on the socket's thread: flush what the writers hold, then write at most one
// new record. Control records go before message blocks, and notifications before an abort.
void CommonSocket::DoNextSendEvent()
{
    // Older queued records go first; a later record must not overtake them in the stream.
    FlushWriters();
    ControlPtr control;
    DataChannel* channel = NextDataChannelToSend(control);
    if (!channel)
        return;

    QTcpSocket* socket = nullptr;
    QByteArray record;
    const char* failure = nullptr;
    {
        QMutexLocker lock(&theMutex);
        socket = control->theConnectedSocket;
        if (!socket)
            return;
        if (theIsServerSocket && (control->theNotifyMain1 || control->theNotifyMain2)) {
            NotificationMessage notification;
            notification.theMain1 = control->theNotifyMain1;
            notification.theMain2 = control->theNotifyMain2;
            notification.theCode = control->theNotificationCode;
            // The flags are read and cleared under the same lock, so a notification requested
            // after this point is sent as a new one and not lost.
            control->theNotifyMain1 = control->theNotifyMain2 = false;
            control->theNotificationCode = ' ';
            record = notification.Encode();
            failure = "Failed to write NotifificationMessage";
        } else if (control->theAbortPending) {
            control->theAbortPending = false;
            record = ControlRecord::Blank(ControlRecord::kAbort);
            failure = "Failed to write AbortMessage";
        }
    }
    // failure doubles as the sign that a control record was chosen above.
    if (failure) {
        WriteControlRecord(control, socket, record, failure);
        return;
    }
    WriteBlock(control, *channel, socket);
}

void CommonSocket::WriteControlRecord(const ControlPtr& control, QTcpSocket* socket, const QByteArray& record,
                                      const char* failure)
{
    if (!WriteTo(control, socket, {{record.constData(), record.size()}})) {
        EVKLog(EVKLog::Err) << failure;
        _DoAbort(control, true);
        return;
    }
    // No acknowledgement is awaited here, so the next step is posted directly; otherwise a block
    // held back by this record might wait for an unrelated event.
    PostNextSendEvent(false);
}

// One header and its block; the next block of the channel waits for this one's acknowledgement.
void CommonSocket::WriteBlock(const ControlPtr& control, DataChannel& channel, QTcpSocket* socket)
{
    ClaimedBlock block;
    // Refused when the sender's own thread has written the block since the channel was chosen;
    // there is nothing left to do then.
    if (!claimBlock(channel, theSendBlockSize, false, block))
        return;
    const QByteArray record = block.header.Encode();
    const SocketWriter::Piece head{record.constData(), record.size()};
    const SocketWriter::Piece mark{"P", 1};
    if (!block.file) {
        if (!WriteTo(control, socket, {head, mark, {block.data.constData() + block.from, block.length}})) {
            EVKLog(EVKLog::Err) << "Failed to write to socket !hm.thePayloadSize 2";
            _DoAbort(control, true);
        }
        return;
    }
    if (!WriteTo(control, socket, {head, mark})) {
        EVKLog(EVKLog::Err) << "Failed to write to socket !sizeof(hm)";
        _DoAbort(control, true);
        return;
    }
    if (block.header.theMessageType == eMsgEmptyFileTransfer)
        DoSigFileProgress(block.fileName, 0, 0, block.fileIndex, block.fileCount);
    QIODevice* file = block.file;
    // Each block is read from its own offset, so the result does not depend on where the previous
    // read stopped.
    file->seek(block.from);
    const QByteArray bytes = file->read(block.length);
    // The header has already promised thePayloadSize bytes. With fewer bytes following, the peer
    // would take the next record for payload, so the connection is aborted below instead of being
    // continued.
    const bool shortRead = bytes.size() < block.length;
    if (shortRead)
        EVKLog(EVKLog::Err) << "Error reading " << block.fileName << " payload size";
    const bool shortWrite = !WriteTo(control, socket, {{bytes.constData(), bytes.size()}});
    if (shortWrite)
        EVKLog(EVKLog::Err) << "Failed to write to socket !hm.thePayloadSize 1";
    DoSigFileProgress(block.fileName, file->pos(), file->size(), block.fileIndex, block.fileCount);
    if (shortRead || shortWrite)
        _DoAbort(control, false);
}

// Null when the control has no writer or its writer belongs to another socket, so bytes never go
// to a connection the caller did not mean.
std::shared_ptr<SocketWriter> CommonSocket::WriterOf(const ControlPtr& control, QTcpSocket* socket)
{
    if (!control)
        return nullptr;
    QMutexLocker lock(&theMutex);
    if (control->theWriter && control->theWriter->Socket() == socket)
        return control->theWriter;
    return nullptr;
}

// Writes through the published writer if there is one, and directly to the socket before that. On
// false part of the pieces may already have gone out, so the callers abort the connection rather
// than try again.
bool CommonSocket::WriteTo(const ControlPtr& control, QTcpSocket* socket, std::initializer_list<SocketWriter::Piece> pieces)
{
    const std::shared_ptr<SocketWriter> writer = WriterOf(control, socket);
    if (writer)
        return writer->Write(pieces);
    for (const SocketWriter::Piece& piece : pieces) {
        if (socket->write(piece.data, piece.size) != piece.size)
            return false;
    }
    return true;
}

void CommonSocket::FlushWriters()
{
    // Collected first and flushed after theMutex is released: no lock is held during socket
    // writes, and _DoAbort does not run in the middle of a walk over the map. The shared pointers
    // keep the entries alive meanwhile.
    std::vector<std::pair<ControlPtr, std::shared_ptr<SocketWriter>>> writers;
    {
        QMutexLocker lock(&theMutex);
        for (const auto& entry : _theSocketControl) {
            const ControlPtr& control = entry.second;
            if (control->theWriter && control->theWriter->HasBacklog()
                && control->theConnectedSocket == control->theWriter->Socket())
                writers.emplace_back(control, control->theWriter);
        }
    }
    for (const auto& entry : writers) {
        if (!entry.second->Flush()) {
            EVKLog(EVKLog::Err) << "Failed to write to socket: queued records";
            _DoAbort(entry.first, true);
        }
    }
}

// Attaches a writer to the control that socket belongs to; from then on SendFirstBlock may write
// from a sender's thread.
void CommonSocket::PublishWriter(QTcpSocket* socket)
{
    const std::shared_ptr<SocketWriter> writer = SocketWriter::Create(socket);
    QMutexLocker lock(&theMutex);
    const auto known = theSockets.find(socket);
    if (known == theSockets.end())
        return;
    const auto found = _theSocketControl.find(known->second);
    // If the control has moved on to another socket, the new writer is dropped, so the writer of
    // the current connection is not replaced.
    if (found != _theSocketControl.end() && found->second->theConnectedSocket == socket)
        found->second->theWriter = writer;
}
