#pragma once

// The message engine that the client socket and the server socket share (each derives from its
// Qt socket class and from this). It keeps one SocketControl per peer, turns a command or a
// response into a compressed payload cut into blocks of at most 65535 bytes, sends one block at a
// time per channel and waits for each block's acknowledgement, reassembles what the peer sends,
// hands complete commands to the peer's dispatch thread and lets a calling thread block until
// the response to its command has arrived.
//
// Threads: everything that touches a Qt socket runs on the socket object's own thread (reading,
// writing records, timers); _SendCommand and _Send run on any other thread, prepare a channel,
// write its first block through the connection's SocketWriter when nothing waits there, or else
// wake the socket's thread (PostNextSendEvent), and wait.
//
// Lock order: theMutex, then a control's theControlMutex, then a channel's theSendMutex, then a
// dispatch thread's own lock. A SocketWriter's lock comes after theMutex and is never held with a
// theSendMutex.

#include "evk/evkcomms/socketcontrol.h"
#include "evk/evkcomms/socketwriter.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evknode.h"

#include <QEvent>
#include <QMutex>
#include <QString>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <vector>

class ClientSocket;
class EVKDispatchThread;
class EVKParsedArgs;
class EVKCancellable;
class QFile;
class QIODevice;
class QObject;
class QTcpSocket;
class QTimer;

// A test host may set these to make one file transfer fail at a named place; nothing else does.
extern QString gTestFailFileLocation;
extern QString gTestFailFile;

class CommonSocket
{
public:
    typedef std::shared_ptr<SocketControl> ControlPtr;

    explicit CommonSocket(bool isServer);
    // The owner ends the dispatch threads and timers first (DeleteTimers).
    virtual ~CommonSocket();

    CommonSocket(const CommonSocket&) = delete;
    CommonSocket& operator=(const CommonSocket&) = delete;

    // The event that runs the next send step, registered once (1000 when that is free).
    static const QEvent::Type kNextSendEventType;

    // kNextSendEventType runs the next send step: true. Anything else: false.
    virtual bool event(QEvent* event);
    // Schedules the next send step on the socket's thread: delayed false posts
    // kNextSendEventType, delayed true runs it once after theAckTimeoutSecs x 500 ms.
    virtual void PostNextSendEvent(bool delayed) = 0;
    // "ClientSocket" or "ServerSocket".
    virtual QString GetSocketType() const = 0;
    virtual void DoSigFileProgress(const QString& fileName, qint64 done, qint64 total, int fileIndex, int fileCount) = 0;
    // Called when the peer's ident record arrived; nothing here.
    virtual void OnConnectionAcked();
    // The password for a peer address; empty: payloads are only compressed.
    virtual QString GetPwd(const QString& peerAddress) const = 0;

    // Sends a command (type >= 2, never 12) and blocks until its response has arrived or the
    // exchange failed. The node names a server's peer; a client has one peer and ignores it.
    // Type 13 sends the file (which the engine takes over): a setup or empty-file command first,
    // then the file; the file's response is collected by the next command. Errors: "Not
    // connected", "Internal error" (called on the application's main thread), "File error",
    // "Failed: connection error" (connection lost, or no response within
    // theResponseTimeoutSecs), "Cancelled by user", the peer's error response; a failed
    // encryption throws "Encryption error".
    EVKError _SendCommand(const EVKMessageType& type, const std::vector<QString>& args, EVKParsedArgs* response,
                          const EVKNODE& node, QFile* file);
    // A command in steps, for a sender that makes its next command while the peer answers the
    // last: _PrepareCommand builds the payload as _SendCommand would (empty for an unknown node),
    // _StartCommand sends it without waiting, _FinishCommand waits for its response. The peer sees
    // what _SendCommand sends. No file messages or aborts; between a start and its finish no other
    // command goes to that node. Errors as _SendCommand's.
    QByteArray _PrepareCommand(const EVKMessageType& type, const std::vector<QString>& args, const EVKNODE& node);
    // The same from the argument vector's wire form (EVKArgs::AsByteArray, EVKWireBuilder).
    QByteArray _PrepareCommand(const EVKMessageType& type, const QByteArray& wire, const EVKNODE& node);
    EVKError _StartCommand(const EVKMessageType& type, const QByteArray& payload, const EVKNODE& node);
    EVKError _FinishCommand(const EVKNODE& node, EVKParsedArgs* response);
    // Queues one message on its channel and wakes the socket's thread; does not wait for the
    // peer. A response whose sequence byte a newer command has superseded, and a command while the
    // running one is being cancelled, are dropped with success. Errors: "Not connected", "Abort"
    // (the peer was forgotten while waiting for the channel), "Internal error", "Failed:
    // connection error" (the channel stayed busy for theResponseTimeoutSecs).
    EVKError _Send(const EVKMessageType& type, const std::vector<QString>& args, const EVKNODE& node, quint8 sequence,
                   QFile* file);
    // Moves the ids of sent files whose responses were collected on channel 'S' (true) or 'C'.
    void _PopAckedSentFiles(const EVKNODE& node, std::vector<QString>& out, bool channelS);

    void OnNextSendEventTimed();
    // The channel whose record goes next, in turn over every peer and channel; null when none.
    DataChannel* NextDataChannelToSend(ControlPtr& control);
    // Writes at most one record, or one header with its block.
    void DoNextSendEvent();

    // Writes everything left in input (open for reading) gzip-compressed into output (closed; it
    // is opened for writing and closed again). False when the output cannot be opened or written,
    // the input cannot be read, or the request's cancel text is set; the output then holds an
    // incomplete stream. A progress socket is told the bytes done after each piece.
    static bool Compress(QIODevice* input, QIODevice* output, const EVKCancellable* request = nullptr,
                         ClientSocket* progressSocket = nullptr);
    // Writes the gzip-decompressed input (closed; it is opened for reading and closed again) into
    // output (open for writing). False when the input is not a complete, undamaged gzip stream or
    // the output cannot be written; what was decoded up to the fault has been written.
    static bool Uncompress(QIODevice* input, QIODevice* output);
    // Throws "One or more files have been locked, please close and reopen the dialog" when the
    // lower-cased path is among the locked paths.
    static void LockFile(const QString& path);
    // A payload in Qt's compressed form (qCompress at its default level: the length as 4 bytes
    // big-endian, then a zlib stream). Each thread keeps its zlib state, which a small message
    // would otherwise set up and tear down every time.
    static QByteArray CompressPayload(const QByteArray& wire);
    // The wire form back from such a payload; false for a damaged payload or one that claims
    // more than theMaxMessageBytes.
    static bool UncompressPayload(const QByteArray& payload, QByteArray& wire);
    // The bytes such a payload claims to inflate into; -1 for a payload too short to say, or one
    // claiming more than theMaxMessageBytes or more than deflate could have made of it.
    static qint64 ClaimedPayloadBytes(const QByteArray& payload);

    // Reads and handles every complete record the socket has buffered.
    void DoCommonReadyRead(QTcpSocket* socket);
    // TCP no-delay; a client then sends its ident record.
    void DoCommonConnect(QTcpSocket* socket, bool isServer);
    // Detaches the socket's peer: its control keeps its state for a reconnection.
    void DoCommonDisconnect(QTcpSocket* socket);
    // Restarts the keep-alive time-out of the socket's peer.
    void DoKeepAlive(QTcpSocket* socket);
    // The identified peer's control; null for a socket that has not identified itself.
    ControlPtr GetSocketControl(QTcpSocket* socket);
    // full: forgets the peer; else cancels its running command.
    void _DoAbort(const ControlPtr& control, bool full);
    // Resend countdowns and the connection time-out of detached peers.
    void Do1SecTimer();
    // Deletes the controls' keep-alive timers and ends every dispatch thread.
    void DeleteTimers();

    static QMutex theMutex;
    // Which peer node each identified socket of the process belongs to.
    static std::map<QTcpSocket*, EVKNODE> theSockets;
    static int theSendBlockSize;
    static int theAckTimeoutSecs;
    static int theDefaultPort;

    // How long a command waits for its response, or a sender for its channel, while the
    // connection stays up; longer than the longest legitimate command.
    static int theResponseTimeoutSecs;
    // The largest payload a peer may announce, and the largest a compressed payload may claim.
    static qint64 theMaxMessageBytes;
    // Silence after which a client drops its connection.
    static int theKeptAliveTimeoutMs;
    // Seconds after a reattachment before a block that was in flight is written again.
    static int theResendCountdownSecs;
    // Lower-cased paths that LockFile refuses, under theLockedFilesMutex; nothing adds to it yet.
    static std::set<QString> theLockedFiles;
    static QMutex theLockedFilesMutex;

protected:
    // The socket's thread: writes through the control's writer when it belongs to this socket
    // (what other threads queued goes first), else straight through the socket. False when the
    // socket refused bytes.
    bool WriteTo(const ControlPtr& control, QTcpSocket* socket, std::initializer_list<SocketWriter::Piece> pieces);
    // The control's writer when it belongs to this socket; null otherwise.
    std::shared_ptr<SocketWriter> WriterOf(const ControlPtr& control, QTcpSocket* socket);
    // The Qt object of the socket: events are posted to it and timers call its slots.
    virtual QObject* SocketObject() = 0;
    // The client socket's target name; a server's controls have none.
    virtual QString TargetName() const;

    // The peer's control (a client's by its target name); theMutex held.
    ControlPtr LockedFindControl(const EVKNODE& node) const;
    // The channel that carries a message of this type from this side.
    DataChannel& SendChannel(SocketControl& control, int type) const;
    // The channel that receives a message of this type from the peer.
    DataChannel& ReceiveChannel(SocketControl& control, int type) const;

    std::map<EVKNODE, ControlPtr> _theSocketControl;
    EVKNODE theLastNode;
    int theLastChannel;
    bool theTimedSendPending;
    QTimer* theKeepAliveTimer;
    std::map<EVKNODE, EVKDispatchThread*> theDispatchThreads;
    QTimer* theOneSecTimer;
    QTimer* theNotificationTimer;

    const bool theIsServerSocket;
    // The reference number a client last sent in its ident record.
    quint16 theIdentRefSent;
    // evk/connectiontimeoutseconds, read once.
    int theConnectionTimeoutSecs;

private:
    // A prebuilt payload, when given, is sent instead of one built from args.
    EVKError SendOn(const ControlPtr& control, int type, const std::vector<QString>& args, quint8 sequence, QFile* file,
                    const QByteArray* payload = nullptr);
    // The peer's control and password; false for an unknown node.
    bool FindPeer(const EVKNODE& node, ControlPtr& control, QString& password);
    // Finds the peer of a command and collects the response of a file sent earlier into response.
    EVKError BeginCommand(const EVKNODE& node, EVKParsedArgs* response, ControlPtr& control, QString& password);
    // The own channel's next sequence byte; the control now waits for a response.
    quint8 NextCommandSequence(SocketControl& control);
    bool ReserveChannel(SocketControl& control, DataChannel& channel, EVKError& error);
    QByteArray BuildPayload(int type, const std::vector<QString>& args, const QString& password) const;
    QByteArray BuildWirePayload(int type, const QByteArray& wire, const QString& password) const;
    QIODevice* BuildFilePayload(QFile* file, const QString& password);
    EVKError WaitForResponse(SocketControl& control, QMutexLocker& lock);
    // The response's payload into response, with no lock held; an error response becomes the error.
    EVKError DecodeResponse(SocketControl& control, const QByteArray& payload, int type, EVKParsedArgs* response,
                            const QString& password);
    EVKError ReceiveResponse(SocketControl& control, DataChannel& own, EVKParsedArgs* response, const QString& password,
                             QMutexLocker& lock);
    void PrepareFileProgress(DataChannel& own, const std::vector<QString>& args);

    void WriteControlRecord(const ControlPtr& control, QTcpSocket* socket, const QByteArray& record, const char* failure);
    void WriteBlock(const ControlPtr& control, DataChannel& channel, QTcpSocket* socket);
    bool SendFirstBlock(const ControlPtr& control, DataChannel& channel);
    // The socket's thread: moves what other threads queued into the sockets.
    void FlushWriters();
    // The socket's thread, once the socket's peer has identified itself and this side's ident
    // record is written: other threads may write to it from now on.
    void PublishWriter(QTcpSocket* socket);

    // The next send step: at the end of the read pass when one runs on this thread (the socket's),
    // else posted (PostNextSendEvent).
    void NextSendStepAfterRead();
    bool theInReadPass = false; // the socket's thread only
    bool theSendStepDue = false;
    // Takes the records of DoCommonReadyRead one at a time.
    void ReadRecords(QTcpSocket* socket);
    // Record handlers: false stops this read (the peer was dropped).
    bool HandleRecord(QTcpSocket* socket, const ControlPtr& control, const QByteArray& record);
    bool HandleHeader(const ControlPtr& control, const QByteArray& record);
    bool HandleBlock(QTcpSocket* socket, const ControlPtr& control, const QByteArray& record);
    bool StoreBlock(const ControlPtr& control, DataChannel& channel, const HeaderMessage& header, const QByteArray& record);
    bool HandleAck(const ControlPtr& control, const QByteArray& record);
    void AcceptAck(const ControlPtr& control, DataChannel& channel, int block);
    void HandleAbort(const ControlPtr& control);
    void HandleNotification(const QByteArray& record);
    bool HandleIdent(QTcpSocket* socket, const QByteArray& record);
    bool Acknowledge(QTcpSocket* socket, const ControlPtr& control, const HeaderMessage& header, const char* failure);
    static QByteArray AckRecord(const HeaderMessage& header);
    // The receive file of a file message (its target + "~~~"), opened with the peer's rights.
    void OpenReceiveFile(SocketControl& control, DataChannel& channel);
    // Closes and removes an incoming file that will not complete; the transfer fails with reason.
    void AbandonReceiveFile(SocketControl& control, DataChannel& channel, const QString& reason);
    // As AbandonReceiveFile, and the file object goes too.
    void DiscardReceiveFile(SocketControl& control, DataChannel& channel);
    // Runs work with the file-system rights of a server's client; a client's work runs as it is.
    // False, work not run, for a client that cannot be identified.
    bool RunWithPeerRights(SocketControl& control, const std::function<void()>& work);
    void CompleteMessage(const ControlPtr& control, DataChannel& channel, const HeaderMessage& header);
    // Logs the fault and drops the peer (or the unidentified socket).
    bool ProtocolViolation(QTcpSocket* socket, const ControlPtr& control, const QString& what);

    // uid: the peer's (PeerFileRights::PeerUidOf) on a server, kUnidentified on a client.
    ControlPtr Reattach(QTcpSocket* socket, const ControlPtr& control, int uid, quint16& replyRef);
    ControlPtr AttachNewNode(QTcpSocket* socket, const EVKNODE& node, quint16 ref, int uid, quint16& replyRef);
    // The detached controls of the computer's earlier processes of the same account (uid).
    void AbortDetachedOfComputer(const QString& computerKey, int uid);
    void StartKeptAliveTimer(SocketControl& control);
    void EnsureDispatchThread(const EVKNODE& node, const QString& peerAddress);
    EVKDispatchThread* DispatchThreadOf(const EVKNODE& node);
    void EndDispatchThread(EVKDispatchThread* thread);
};

// A path in the platform's form: backslashes become "/", then "//" becomes "/" (one pass each).
QString NativePath(const QString& path);
