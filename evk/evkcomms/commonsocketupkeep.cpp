// Peer upkeep of the engine: opening and closing connections, the keep-alive time-out, resending
// after a reattachment, forgetting a peer that stays away, and aborts.

#include "evk/evkcomms/commonsocket.h"

#include "evk/evkcomms/evkdispatchthread.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksettings.h"
#include "evk/evkcommon/evksql.h"
#include "evk/evkcommon/evkutils.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

QMutex CommonSocket::theMutex;
std::map<QTcpSocket*, EVKNODE> CommonSocket::theSockets;
int CommonSocket::theResendCountdownSecs = 5;
std::set<QString> CommonSocket::theLockedFiles;
QMutex CommonSocket::theLockedFilesMutex;

namespace {
// A full abort gives a waiting command and a running sender this many 10 ms slices to leave.
const int kLeaveSlices = 99;
// With 99 slices of 10 ms each wait gives up after about 990 ms, so an abort goes on even when the
// other side never leaves.
const int kLeaveSliceMs = 10;

int connectionTimeoutDefault()
{
    return evkIniName == QLatin1String("vorn") ? 3 : 30;
}
}

CommonSocket::CommonSocket(bool isServer)
    : theLastChannel(0)
    , theTimedSendPending(false)
    , theKeepAliveTimer(nullptr)
    , theOneSecTimer(nullptr)
    , theNotificationTimer(nullptr)
    , theIsServerSocket(isServer)
    , theIdentRefSent(0)
    , theConnectionTimeoutSecs(EVKSettings::GetSetting(QStringLiteral("evk"), QStringLiteral("connectiontimeoutseconds"),
                                                       connectionTimeoutDefault()))
{
}

CommonSocket::~CommonSocket() = default;

QString CommonSocket::TargetName() const
{
    return QString();
}

// The caller holds theMutex. A server looks the peer up by node; a client ignores the node and
// compares names with TargetName(), which is why DoCommonConnect can pass an empty one. The result
// is null when nothing matches.
CommonSocket::ControlPtr CommonSocket::LockedFindControl(const EVKNODE& node) const
{
    if (theIsServerSocket) {
        const auto found = _theSocketControl.find(node);
        return found == _theSocketControl.end() ? ControlPtr() : found->second;
    }
    const QString target = TargetName();
    for (const auto& entry : _theSocketControl) {
        if (entry.second->theName == target)
            return entry.second;
    }
    return ControlPtr();
}

void CommonSocket::DoCommonConnect(QTcpSocket* socket, bool isServer)
{
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (isServer)
        return;
    quint16 ref;
    {
        QMutexLocker lock(&theMutex);
        const ControlPtr own = LockedFindControl(EVKNODE());
        // A client that already has a control for its target presents the same reference again, so
        // a reconnect keeps its number; a first connect takes the next one. The counter is
        // advanced under theMutex, so two sockets cannot draw the same value.
        ref = own ? own->theOwnRef : ++SocketControl::theNextRefClient;
        theIdentRefSent = ref;
    }
    socket->write(IdentMessage(false, ref).Encode());
}

// The control itself stays in _theSocketControl, which leaves the peer free to reattach until
// Do1SecTimer finds it away for too long.
void CommonSocket::DoCommonDisconnect(QTcpSocket* socket)
{
    QMutexLocker lock(&theMutex);
    const auto known = theSockets.find(socket);
    if (known == theSockets.end())
        return;
    const auto found = _theSocketControl.find(known->second);
    theSockets.erase(known);
    // If the peer has already reattached through a newer socket, the late drop of the old one
    // removes just its own entry and must not reset the state of the live connection.
    if (found == _theSocketControl.end() || found->second->theConnectedSocket != socket)
        return;
    SocketControl& control = *found->second;
    control.theConnectedSocket = nullptr;
    control.thePeerAddress.clear();
    // A countdown of zero is off, so Do1SecTimer does not resend to a peer without a socket.
    control.theChannelC.theResendCountdown = 0;
    control.theChannelS.theResendCountdown = 0;
    // A partly read record or block is lost with its socket; the next connection starts reading at
    // the beginning of a control record.
    control.theExpectingBytes = ControlRecord::kSize;
    control.theAwaitingBlock = false;
    control.theDisconnectedAt = QDateTime::currentDateTimeUtc();
}

// Starting a running timer begins its interval anew, so each call pushes the time-out back.
void CommonSocket::DoKeepAlive(QTcpSocket* socket)
{
    const ControlPtr control = GetSocketControl(socket);
    if (control && control->theKeptAliveTimer)
        control->theKeptAliveTimer->start();
}

CommonSocket::ControlPtr CommonSocket::GetSocketControl(QTcpSocket* socket)
{
    QMutexLocker lock(&theMutex);
    const auto known = theSockets.find(socket);
    if (known == theSockets.end())
        return ControlPtr();
    const auto found = _theSocketControl.find(known->second);
    return found == _theSocketControl.end() ? ControlPtr() : found->second;
}

// A partial abort cancels the peer's current command and outgoing message but keeps its
// connection, control and thread. A full abort ends the thread, closes the socket, lets waiting
// threads leave and then forgets the control. The caller must not hold theMutex, which is not
// recursive and is locked here several times.
void CommonSocket::_DoAbort(const ControlPtr& control, bool full)
{
    EVKDispatchThread* thread = nullptr;
    {
        QMutexLocker lock(&theMutex);
        const auto found = theDispatchThreads.find(control->theNode);
        if (found != theDispatchThreads.end()) {
            thread = found->second;
            // Taking the thread out of the map under the lock leaves this call alone responsible
            // for ending it; DeleteTimers can no longer find it.
            if (full)
                theDispatchThreads.erase(found);
        }
    }
    if (!full) {
        if (!thread)
            return;
        DataChannel& own = control->OwnChannel();
        {
            QMutexLocker lock(&control->theControlMutex);
            if (control->theWaitingForResponse)
                control->theCommandCancelled = true;
            control->theFileResponsePending = false;
            control->theResponseCondition.wakeAll();
            // theSendMutex is the inner lock: it is taken here within theControlMutex and in
            // Do1SecTimer within theMutex. Code that holds it must not go on to lock either of
            // those, or two threads can block each other.
            QMutexLocker sendLock(&own.theSendMutex);
            own.DropPayload();
            own.theHasData = false;
            own.theSendCondition.wakeAll();
        }
        {
            QMutexLocker lock(&theMutex);
            // The wait releases theMutex while it sleeps, so the sender can get the lock and
            // report itself idle.
            for (int i = 0; i < kLeaveSlices && !control->theSendIdle; ++i)
                control->theSendIdleCondition.wait(&theMutex, kLeaveSliceMs);
        }
        thread->TerminateCurrentCommand();
        EVKSql::SQLAbort(control->theNode);
        return;
    }

    // This can block for the whole terminate time-out, 300 seconds by default, so no mutex is
    // held: the ending command may need one to get out.
    if (thread)
        EndDispatchThread(thread);
    EVKSql::SQLAbort(control->theNode);

    // The pointer is copied under the lock but the socket is aborted outside it, because the drop
    // can lead to DoCommonDisconnect, which locks theMutex itself.
    QTcpSocket* socket = nullptr;
    {
        QMutexLocker lock(&theMutex);
        socket = control->theConnectedSocket;
    }
    // Closing the socket reports the drop through the socket's own signals first.
    if (socket)
        socket->abort();
    {
        QMutexLocker lock(&theMutex);
        // Still set only if DoCommonDisconnect has not cleared it for this drop.
        if (control->theConnectedSocket) {
            theSockets.erase(control->theConnectedSocket);
            control->theConnectedSocket = nullptr;
        }
        control->thePeerAddress.clear();
    }

    {
        QMutexLocker lock(&control->theControlMutex);
        // The flag is set before the first wake, so a woken command sees the abort. Waiting
        // releases theControlMutex, which the command needs in order to leave.
        control->theAborted = true;
        for (int i = 0; i < kLeaveSlices && control->theWaitingForResponse; ++i) {
            control->theResponseCondition.wakeAll();
            control->theResponseCondition.wait(&control->theControlMutex, kLeaveSliceMs);
        }
    }
    for (DataChannel* channel : {&control->theChannelC, &control->theChannelS}) {
        QMutexLocker lock(&channel->theSendMutex);
        channel->theSendCondition.wakeAll();
    }
    {
        QMutexLocker lock(&theMutex);
        for (int i = 0; i < kLeaveSlices && !control->theSendIdle; ++i)
            control->theSendIdleCondition.wait(&theMutex, kLeaveSliceMs);
        const auto found = _theSocketControl.find(control->theNode);
        // The node may have a newer control by now; comparing the pointers keeps that one in the
        // map.
        if (found != _theSocketControl.end() && found->second == control)
            _theSocketControl.erase(found);
    }

    // A sender that still holds the control finds it aborted; what only this thread may touch goes now.
    delete control->theKeptAliveTimer;
    control->theKeptAliveTimer = nullptr;
    for (DataChannel* channel : {&control->theChannelC, &control->theChannelS}) {
        {
            QMutexLocker lock(&channel->theSendMutex);
            channel->DropPayload();
            channel->theHasData = false;
        }
        DiscardReceiveFile(*control, *channel); // a forgotten peer's file never completes
    }
}

// Takes over the thread object. One that ends in time is deleted at once; a late one is deleted
// after it finishes, since destroying a running QThread would bring the program down.
void CommonSocket::EndDispatchThread(EVKDispatchThread* thread)
{
    if (thread->TerminateThread()) {
        delete thread;
        return;
    }
    EVKLog(EVKLog::Err) << "A dispatch thread did not end within " << EVKDispatchThread::theTerminateTimeoutSecs
                        << " seconds; it is left to finish";
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The thread may have finished before the connection was made, and its signal would then have
    // gone unheard. A second deleteLater does no harm.
    if (thread->isFinished())
        thread->deleteLater();
}

// Collects the work under theMutex and acts after releasing it, because _DoAbort locks the same
// mutex and erases from the map walked here.
void CommonSocket::Do1SecTimer()
{
    std::vector<ControlPtr> expired;
    bool resend = false;
    {
        QMutexLocker lock(&theMutex);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const auto& entry : _theSocketControl) {
            SocketControl& control = *entry.second;
            for (DataChannel* channel : {&control.theChannelC, &control.theChannelS}) {
                // Zero means off. A countdown of 5 goes to 4, 3, 2 and 1 and falls through on the
                // fifth tick, when it reaches 0.
                if (channel->theResendCountdown <= 0 || --channel->theResendCountdown > 0)
                    continue;
                QMutexLocker sendLock(&channel->theSendMutex);
                // Applies when exactly one block is unconfirmed: with 7 sent and 6 acknowledged,
                // sent goes back to 6 and block 7 is next again.
                if (channel->theHasData && channel->theLastBlockSent == channel->theLastBlockAcked + 1) {
                    channel->theLastBlockSent = channel->theLastBlockAcked; // written again
                    resend = true;
                }
            }
            // The comparison is strict and in whole seconds: with a limit of 30 a peer is dropped
            // once 31 seconds have passed. A peer that never disconnected has no valid time and is
            // passed over.
            if (!control.theConnectedSocket && control.theDisconnectedAt.isValid()
                && control.theDisconnectedAt.secsTo(now) > theConnectionTimeoutSecs)
                expired.push_back(entry.second);
        }
    }
    if (resend)
        PostNextSendEvent(false);
    for (const ControlPtr& control : expired) {
        EVKLog(EVKLog::Dbg) << ">connectiontimeoutseconds";
        _DoAbort(control, true);
    }
}

void CommonSocket::DeleteTimers()
{
    std::vector<EVKDispatchThread*> threads;
    std::vector<ControlPtr> controls;
    {
        QMutexLocker lock(&theMutex);
        for (const auto& entry : _theSocketControl) {
            delete entry.second->theKeptAliveTimer;
            entry.second->theKeptAliveTimer = nullptr;
            controls.push_back(entry.second);
        }
        for (const auto& entry : theDispatchThreads)
            threads.push_back(entry.second);
        theDispatchThreads.clear();
    }
    // The socket stops: a thread waiting on one of its peers leaves now.
    for (const ControlPtr& control : controls) {
        QMutexLocker lock(&control->theControlMutex);
        // Set before the threads are ended, or a command waiting for its peer's answer could hold
        // up EndDispatchThread until the time-out.
        control->theAborted = true;
        control->theResponseCondition.wakeAll();
    }
    // Outside the lock: a command that is ending may still need it.
    for (EVKDispatchThread* thread : threads)
        EndDispatchThread(thread);
}

// Throws when the lower-case path is in theLockedFiles; otherwise it returns without adding
// anything to the set.
void CommonSocket::LockFile(const QString& path)
{
    QMutexLocker lock(&theLockedFilesMutex);
    if (theLockedFiles.count(path.toLower()))
        _EVKThrow(QString::fromUtf8(tr("One or more files have been locked, please close and reopen the dialog")), __FILE__,
                  __LINE__);
}

// Turns backslashes into slashes, then halves double slashes in a single pass: dir\sub\\file
// becomes dir/sub/file, while three slashes in a row leave two.
QString NativePath(const QString& path)
{
    QString native = path;
    native.replace(QLatin1Char('\\'), QStringLiteral("/"));
    native.replace(QStringLiteral("//"), QStringLiteral("/"));
    return native;
}
