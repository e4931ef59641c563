/*
 * Runs the commands of one peer, one at a time, on a thread of its own. A command is stored with
 * SetDispatchData or SetDispatchFailure and started with Wake; run() then takes it, opens and
 * dispatches its payload and sends the response with the sequence byte the command came with. A
 * file needs two commands: the setup records the target, and a later eMsgFileTransfer moves the
 * received file there. The pending command, the state and the announcement are shared under
 * theDataMutex. TerminateCurrentCommand abandons what has been handed over so far, while
 * TerminateThread ends the loop and waits for it.
 */
#include "evk/evkcomms/evkdispatchthread.h"

#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcomms/inflatebudget.h"
#include "evk/evkcomms/peerfilerights.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/blowfishz.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkfileutils.h"
#include "evk/evkcommon/evkhooks.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkplatform.h"
#include "evk/evkcommon/messagedispatcher.h"
#include "evk/evkcommon/tsanannotations.h"

#include <QBuffer>
#include <QFile>

#include <memory>
#include <new>

std::atomic<int> EVKDispatchThread::theCommandsReceived{0};
std::atomic<int> EVKDispatchThread::theFilesReceived{0};
int EVKDispatchThread::theTerminateTimeoutSecs = 300;
std::set<Qt::HANDLE>& EVKDispatchThread::AbortingThreads()
{
    // Never destroyed, so a thread that is still ending while the program exits does not meet a
    // set whose destructor has run.
    static std::set<Qt::HANDLE>* const threads = new std::set<Qt::HANDLE>;
    return *threads;
}
QMutex EVKDispatchThread::theAbortingThreadsMutex;

namespace {
// The inflate buffer kept for the next message at most.
const int kKeptWireBytes = 4 * 1024 * 1024;

[[noreturn]] void fail(const QString& message)
{
    _EVKThrow(message, __FILE__, __LINE__);
}
}

EVKDispatchThread::EVKDispatchThread(bool isServer, const EVKNODE& node, const QString& peerAddress,
                                     const QString& password)
    : theNode(node)
    , theIsServer(isServer)
    , theMessageType(-1)
    , thePeerAddress(peerAddress)
    , thePassword(password)
{
    setObjectName(QStringLiteral("EVKDispatchThread"));
}

EVKDispatchThread::~EVKDispatchThread() = default;

// Stores the command without waking the thread; the caller follows with Wake. There is a single
// slot, so a command stored before the previous one was taken replaces it.
void EVKDispatchThread::SetDispatchData(const EVKMessageType& type, const QByteArray& payload, unsigned char sequence)
{
    QMutexLocker lock(&theDataMutex);
    theMessageType = type;
    theDispatchData = payload;
    theSequence = sequence;
    theDispatchFailure.clear();
    theCommandPending = true;
    ++theHandedOver;
}

// Lets an error found before dispatch travel the normal way: RunCommand throws the message before
// it looks at any payload, and the peer gets an error response with its own sequence byte. An
// empty message would not count as a failure.
void EVKDispatchThread::SetDispatchFailure(const EVKMessageType& type, unsigned char sequence, const QString& message)
{
    QMutexLocker lock(&theDataMutex);
    theMessageType = type;
    theDispatchData.clear();
    theSequence = sequence;
    theDispatchFailure = message;
    theCommandPending = true;
    ++theHandedOver;
}

void EVKDispatchThread::Wake()
{
    {
        QMutexLocker lock(&theDataMutex);
        // Stays false until the thread notes that it is awake. A wake sent before the thread waits
        // is not lost, because TakeCommand tests theCommandPending first.
        theWakeTaken = false;
    }
    // Outside the lock: the thread woken under it would at once block on it again.
    theDataCondition.wakeAll();
}

QString EVKDispatchThread::GetDispatchFilePath() const
{
    QMutexLocker lock(&theDataMutex);
    return theDispatchFilePath;
}

// Copied under one lock, so that path, size and file numbers belong to the same announcement.
EVKDispatchThread::FileAnnouncement EVKDispatchThread::GetFileAnnouncement() const
{
    QMutexLocker lock(&theDataMutex);
    FileAnnouncement announcement;
    announcement.thePath = theDispatchFilePath;
    announcement.theSize = theFileSize;
    announcement.theNFile = theNFile;
    announcement.theNFiles = theNFiles;
    return announcement;
}

// Gives 0 while the command may go on, otherwise the state that stops it. This relies on the abort
// and terminate states being ordered after the running one.
int EVKDispatchThread::_TerminationCheck() const
{
    QMutexLocker lock(&theDataMutex);
    return theState >= eDispatchAbortCommand ? theState : 0;
}

void EVKDispatchThread::TerminateCurrentCommand()
{
    QMutexLocker lock(&theDataMutex);
    // An end already asked for must not be lowered to a mere abandon.
    theState = qMax(theState, int(eDispatchAbortCommand));
    // Commands are counted as they are handed over. With three so far, the mark becomes 3 and
    // TakeCommand discards what is pending; a fourth makes the count 4 and runs.
    theAbandonedUpTo = theHandedOver; // also a command handed over but not yet taken
    theDataCondition.wakeAll();
    theWakeTaken = false;
}

// Must be called from another thread. After a false result the thread is still running, so its
// object may not be deleted yet; EndDispatchThread handles both outcomes.
bool EVKDispatchThread::TerminateThread()
{
    Qt::HANDLE id;
    {
        // The id is null as long as run() has not started; there are then no waits to stop and
        // nothing is listed.
        QMutexLocker lock(&theDataMutex);
        id = theThreadId;
    }
    // The thread's own command waits stop, so that it can end while its peer is being dropped.
    // Its id is listed before it is woken: listed after it ended, the id would outlive it and
    // stop the waits of a later thread that happens to get the same id.
    if (id) {
        QMutexLocker lock(&theAbortingThreadsMutex);
        AbortingThreads().insert(id);
    }
    {
        QMutexLocker lock(&theDataMutex);
        theState = eDispatchTerminate;
        theDataCondition.wakeAll();
        theWakeTaken = false;
    }
    const bool finished = wait(qint64(theTerminateTimeoutSecs) * 1000);
    if (finished)
        EVK_HAPPENS_AFTER(this);
    // run() removes the id as well, but may have done so before it was inserted above; this makes
    // sure that no entry stays behind.
    if (finished && id) {
        QMutexLocker lock(&theAbortingThreadsMutex);
        AbortingThreads().erase(id);
    }
    return finished;
}

// Asks about the calling thread, so code deep inside a command can use it without having the
// thread object.
bool EVKDispatchThread::IsThreadAborting()
{
    QMutexLocker lock(&theAbortingThreadsMutex);
    return AbortingThreads().count(QThread::currentThreadId()) != 0;
}

void EVKDispatchThread::SetPassword(const QString& password)
{
    thePassword = password;
}

QString EVKDispatchThread::LoggedInUserId() const
{
    QMutexLocker lock(&theDataMutex);
    return theLoggedInUserId;
}

void EVKDispatchThread::SetLoggedInUserId(const QString& userId)
{
    QMutexLocker lock(&theDataMutex);
    theLoggedInUserId = userId;
}

void EVKDispatchThread::run()
{
    {
        QMutexLocker lock(&theDataMutex);
        // An abandon or end asked for before the thread ran stands.
        if (theState == eDispatchCreated)
            theState = eDispatchRunning;
        theWakeTaken = true;
        theThreadId = QThread::currentThreadId();
    }
    for (;;) {
        Command command;
        int endState = 0;
        if (!TakeCommand(command, endState)) {
            if (endState == eDispatchTerminate)
                break;
            // An abandon that arrives while the thread is idle ends up here; the next TakeCommand
            // puts the state back to running.
            continue;
        }
        std::vector<QString> response;
        bool error = false;
        const int result = RunCommand(command, response, error);
        if (result == eDispatchTerminate)
            break;
        if (result == 0)
            SendResponse(response, error, command.theSequence);
    }
    QMutexLocker lock(&theAbortingThreadsMutex);
    AbortingThreads().erase(QThread::currentThreadId());
    EVK_HAPPENS_BEFORE(this);
}

// A command handed over before the loop started runs at once; otherwise the thread waits for one.
bool EVKDispatchThread::TakeCommand(Command& command, int& endState)
{
    QMutexLocker lock(&theDataMutex);
    if (theState == eDispatchTerminate) {
        endState = eDispatchTerminate;
        return false;
    }
    if (theState == eDispatchAbortCommand)
        theState = eDispatchRunning; // the abandoned command is over
    // Drops a command that was handed over before the abandon but never taken. One handed over
    // after it has a higher count and stays pending.
    if (theHandedOver <= theAbandonedUpTo)
        theCommandPending = false;
    while (!theCommandPending) {
        theDataCondition.wait(&theDataMutex);
        theWakeTaken = true;
        // Tested before the pending command, so an abandon wins when both arrive together; the
        // next call then decides whether that command still counts.
        if (theState >= eDispatchAbortCommand) {
            endState = theState;
            return false;
        }
    }
    theWakeTaken = true;
    theCommandPending = false;
    // Copied under the lock, so a later hand-over cannot change the command while it runs.
    command.theType = theMessageType;
    command.thePayload = theDispatchData;
    command.theSequence = theSequence;
    command.theFailure = theDispatchFailure;
    return true;
}

// Gives 0 when the response is to be sent, with error telling whether it reports a failure, and
// otherwise the state that stopped the command.
int EVKDispatchThread::RunCommand(const Command& command, std::vector<QString>& response, bool& error)
{
    try {
        if (!command.theFailure.isEmpty())
            fail(command.theFailure);
        if (command.theType.number() == eMsgFileTransfer)
            FinishFileTransfer(response);
        else
            RunOrdinaryCommand(command, response);
    } catch (const EVKError& failure) {
        ErrorResponse(failure, response);
        error = true;
    } catch (eState state) {
        // Code below can leave a command by throwing a state; no error response is built then.
        return state;
    } catch (...) {
        // An exception that escaped run() would end the whole program, so unknown ones become an
        // ordinary error response.
        ErrorResponse(EVKError(QStringLiteral("Unexpected error"), QStringLiteral(__FILE__), __LINE__), response);
        error = true;
    }
    if (command.theType.number() == eMsgEmptyFileTransfer) {
        QMutexLocker lock(&theDataMutex);
        theFileId.clear(); // its response carries it; nothing follows
    }
    // An abandoned command sends nothing, whatever it produced.
    QMutexLocker lock(&theDataMutex);
    return theState >= eDispatchAbortCommand ? theState : 0;
}

// The error's own strings replace whatever the dispatcher had put into the response; the file id
// is added so that the peer can tell which transfer failed.
void EVKDispatchThread::ErrorResponse(const EVKError& error, std::vector<QString>& response)
{
    response = static_cast<const std::vector<QString>&>(error);
    QMutexLocker lock(&theDataMutex);
    EVKArgs::MakeArg(response, QStringLiteral("file_id"), theFileId);
}

bool EVKDispatchThread::Compressed(const Command& command) const
{
    // Logins are never encrypted, on either side.
    return command.theType.number() == eMsgLogin || thePassword.isEmpty();
}

// Reserves room for the inflated size that the payload claims, before anything is inflated. An
// encrypted payload gets an empty share. The predicate turns true once the command is abandoned or
// the thread is to end.
InflateBudget::Share EVKDispatchThread::TakeInflateShare(const Command& command)
{
    if (!Compressed(command))
        return InflateBudget::Share();
    const qint64 claimed = CommonSocket::ClaimedPayloadBytes(command.thePayload);
    if (claimed < 0)
        fail(QStringLiteral("Damaged message"));
    InflateBudget::Share share = InflateBudget::Take(claimed, [this] { return _TerminationCheck() != 0; });
    if (!share.granted())
        fail(QStringLiteral("Too many large messages at once"));
    return share;
}

// A compressed payload is inflated into theWire, whose memory is used again for the next message;
// an encrypted one goes through buffers of its own.
QByteArray EVKDispatchThread::OpenPayload(const Command& command)
{
    if (Compressed(command)) {
        if (!CommonSocket::UncompressPayload(command.thePayload, theWire))
            fail(QStringLiteral("Damaged message"));
        return theWire;
    }
    QBuffer input;
    input.setData(command.thePayload);
    input.open(QIODevice::ReadOnly);
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    // The final true has the data uncompressed as well as decrypted; MoveServerFile passes false
    // to keep the compressed form.
    if (!BlowFishZ(false, thePassword, &input, &output, true))
        fail(QStringLiteral("Encryption error"));
    return output.data();
}

void EVKDispatchThread::RunOrdinaryCommand(const Command& command, std::vector<QString>& response)
{
    // Held until the inflated form and the arguments parsed from it are gone, whichever way the
    // command ends; a large inflated form is not kept for the next message.
    const InflateBudget::Share share = TakeInflateShare(command);
    // Locals are destroyed in reverse order: the arguments go first, then this frees theWire, and
    // the share is given back last, when the memory it stands for is gone.
    struct WireRelease
    {
        QByteArray& wire;
        ~WireRelease()
        {
            // A buffer of 1 MiB is kept for the next message, one of 5 MiB is released.
            if (wire.capacity() > kKeptWireBytes)
                wire = QByteArray();
        }
    } release{theWire};
    EVKParsedArgs args;
    args.FromRaw(OpenPayload(command));
    ++theCommandsReceived;
    const int type = command.theType.number();
    std::unique_ptr<MessageDispatcher> dispatcher(
        EVKInstantiateMessageDispatcher(args, response, thePeerAddress, type, theNode, *this));
    if (!dispatcher)
        fail(QStringLiteral("No dispatcher for message type %1 (%2)").arg(type).arg(command.theType.name()));
    // Stored before the dispatch, so that an error response for a failed setup already carries the
    // file id.
    if (type == eMsgSetupFileTransfer || type == eMsgEmptyFileTransfer) {
        QMutexLocker lock(&theDataMutex);
        theFileId = args.NamedScalar(QStringLiteral("file_id"), true);
    }
    try {
        dispatcher->Dispatch(command.theType);
    } catch (const EVKError&) {
        // The request is cancelled while the dispatcher still exists; the error then goes on to
        // RunCommand, which builds the response.
        dispatcher->CancelDatabaseRequest();
        throw;
    }
    response = dispatcher->SQLResult();
    dispatcher.reset();
    if (type == eMsgSetupFileTransfer)
        RecordAnnouncement(args, response);
}

// The target comes from the response, since the dispatcher decides where the file goes; size,
// numbering and the read-only mark come from the request. Numbers that cannot be parsed become 0.
// A setup that failed never gets here.
void EVKDispatchThread::RecordAnnouncement(const EVKParsedArgs& request, const std::vector<QString>& response)
{
    const QString target = EVKArgs::NamedArg(response, QStringLiteral("target"), true);
    QMutexLocker lock(&theDataMutex);
    theDispatchFilePath = EVKExpandEnvironmentStrings(NativePath(target));
    theReadOnly = request.HasNamedArg(QStringLiteral("ro"));
    theFileSize = request.NamedScalar(QStringLiteral("file_size"), true).toLongLong();
    theNFile = request.NamedScalar(QStringLiteral("nfile"), true).toInt();
    theNFiles = request.NamedScalar(QStringLiteral("nfiles"), true).toInt();
}

// With the path empty, a further eMsgFileTransfer is refused until another setup has announced a
// target.
void EVKDispatchThread::ClearAnnouncement()
{
    QMutexLocker lock(&theDataMutex);
    theDispatchFilePath.clear();
    theFileSize = 0;
    theNFile = 0;
    theNFiles = 0;
    theFileId.clear();
}

// The engine has written the blocks to the target + "~~~"; this moves them onto the target.
void EVKDispatchThread::FinishFileTransfer(std::vector<QString>& response)
{
    QString target;
    QString fileId;
    {
        QMutexLocker lock(&theDataMutex);
        target = theDispatchFilePath;
        fileId = theFileId;
    }
    // Fires once: both test variables are cleared before the throw, so a repeated transfer goes
    // through.
    if (gTestFailFileLocation == QLatin1String("eMsgFileTransfer") && TransferName(target) == gTestFailFile) {
        gTestFailFileLocation.clear();
        gTestFailFile.clear();
        fail(QStringLiteral("TEST ERROR MFT"));
    }
    if (target.isEmpty())
        fail(QStringLiteral("File transfer without announced target"));
    if (theIsServer)
        FinishServerFile(target);
    else
        FinishClientFile(target);
    EVKArgs::MakeArg(response, QStringLiteral("file_id"), fileId);
    EVKArgs::MakeArg(response, QStringLiteral("debugtag"), QStringLiteral("a"));
    // Reached on success alone. After an error the announcement stays, because ErrorResponse needs
    // the file id and SendResponse the path of the unfinished file.
    ClearAnnouncement();
}

// The server keeps a received file as it came (compressed), decrypted when there is a password.
// What it removes and replaces there, it does with the client's own rights.
void EVKDispatchThread::FinishServerFile(const QString& target)
{
    if (!PeerFileRights::Run(ServerSocket::PeerUid(theNode), [&] { MoveServerFile(target); }))
        fail(QStringLiteral("Not authorised"));
}

void EVKDispatchThread::MoveServerFile(const QString& target)
{
    // For a target a.txt the received blocks are in a.txt~~~ and the decrypted form goes to
    // a.txt~~~~.
    const QString received = target + QStringLiteral("~~~");
    const QString decrypted = target + QStringLiteral("~~~~");
    // QFile::rename does not replace an existing file, so the old target has to go first, along
    // with a decrypted file left by an earlier attempt.
    for (const QString& old : {target, decrypted}) {
        if (QFile::exists(old) && !QFile::remove(old))
            fail(QStringLiteral("File error - unable to remove"));
    }
    if (thePassword.isEmpty()) {
        if (!QFile::rename(received, target))
            fail(QStringLiteral("File error - unable to rename"));
        return;
    }
    QFile input(received);
    QFile output(decrypted);
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly)
        || !BlowFishZ(false, thePassword, &input, &output, false))
        fail(QStringLiteral("Encryption error"));
    // Closing writes out what is still buffered, and some platforms refuse to rename an open file.
    input.close();
    output.close();
    if (!QFile::rename(decrypted, target))
        fail(QStringLiteral("File error - unable to rename"));
    // Removed last, once the decrypted file is in place.
    QFile::remove(received);
}

// A client uncompresses (and decrypts) what it receives, into a file beside the target that then
// replaces it: a damaged transfer leaves the old target as it was.
void EVKDispatchThread::FinishClientFile(const QString& target)
{
    const QString received = target + QStringLiteral("~~~");
    const QString unpacked = target + QStringLiteral("~~~~");
    // Every failure up to the rename goes through here, so no half-unpacked file stays beside the
    // target.
    const auto failWith = [&](const QString& message) {
        QFile::remove(unpacked);
        fail(message);
    };
    QFile output(unpacked);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("Unable to open %1").arg(target));
    QFile input(received);
    if (thePassword.isEmpty()) {
        if (!CommonSocket::Uncompress(&input, &output))
            failWith(QStringLiteral("Uncompress of %1 failed").arg(received));
    } else if (!input.open(QIODevice::ReadOnly) || !BlowFishZ(false, thePassword, &input, &output, true)) {
        failWith(QStringLiteral("Encryption error"));
    }
    input.close();
    output.close();
    // A target that an earlier transfer made read-only could not be removed on every platform.
    if (QFile::exists(target) && !EVKSetFileWriteable(target))
        failWith(QStringLiteral("Unable to set writeable"));
    if (QFile::exists(target) && !QFile::remove(target))
        failWith(QStringLiteral("File error - unable to remove"));
    if (!QFile::rename(unpacked, target))
        failWith(QStringLiteral("File error - unable to rename"));
    bool readOnly;
    {
        QMutexLocker lock(&theDataMutex);
        readOnly = theReadOnly;
    }
    // Plain fail is enough here: the unpacked file has already become the target, so there is
    // nothing to clean up.
    if (readOnly && !EVKSetFileReadOnly(target))
        fail(QStringLiteral("Unable to set readonly"));
    QFile::remove(received);
    ++theFilesReceived;
}

// After an error the blocks received so far are of no use and their file is removed, on a server
// with the client's rights. The sequence is the one taken with the command, so a late response is
// not mistaken for the answer to a newer command.
void EVKDispatchThread::SendResponse(std::vector<QString>& response, bool error, unsigned char sequence)
{
    if (error) {
        const QString target = GetDispatchFilePath();
        const QString unfinished = target + QStringLiteral("~~~");
        const auto remove = [&] {
            if (QFile::exists(unfinished))
                QFile::remove(unfinished);
        };
        if (!target.isEmpty() && theIsServer)
            PeerFileRights::Run(ServerSocket::PeerUid(theNode), remove);
        else if (!target.isEmpty())
            remove();
    }
    // A node with process id 0 also reports to the test callback; the normal sending below still
    // follows.
    if (theNode.first == 0)
        EVKTestResponseCallback(response, error);
    // A response that cannot go out has nobody left to hear about it.
    if (theIsServer)
        ServerSocket::SendResponse(theNode, response, error, sequence);
    else
        ClientSocket::SendResponse(theNode, response, error, sequence);
}
