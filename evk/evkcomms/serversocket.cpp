/*
 * Accepts client connections and lets the rest of the process reach them through static calls on
 * the one live instance. The command and response calls hold theUsers shared while they run, so
 * the destructor, which takes it exclusively, cannot pull the instance away under them. The
 * clients' state is in _theSocketControl and theSockets under theMutex. Notifications take a path
 * of their own: PushNotification posts them, a timer spreads them over the clients, stores their
 * data for GetNotification and arms one character at a time for sending.
 */
#include "evk/evkcomms/serversocket.h"

#include "evk/evkcomms/peerfilerights.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>

#include <set>

ServerSocket* ServerSocket::theInstance = nullptr;
// Held shared by a static call while it uses theInstance, exclusively by the destructor while it
// takes the object apart.
QReadWriteLock ServerSocket::theUsers;
std::atomic<bool> ServerSocket::theEnding{false};
// By peer address, guarded by pwMutex. Static, so the entries outlast an instance.
std::map<QString, QString> ServerSocket::thePasswords;
QMutex ServerSocket::pwMutex;
QMutex ServerSocket::theNotificationMutex;
// Posted but not yet spread over the clients; OnNotificationTimer empties this list on each tick.
std::list<ServerSocket::Notification> ServerSocket::thePostedNotifications;
// One entry for each receiving client and code, waiting for GetNotification to fetch it. Both
// lists are guarded by theNotificationMutex.
std::list<ServerSocket::Notification> ServerSocket::_thePendingNotifications;
std::atomic<bool> gNotificationPending{false};

namespace {
EVKError notServing(const char* message)
{
    // The location recorded is this line, whichever call was refused.
    return EVKError(QString::fromLatin1(message), QStringLiteral(__FILE__), __LINE__);
}

int secondsSetting(const char* key, int defaultValue)
{
    return EVKSettings::GetSetting(QStringLiteral("evk"), QString::fromLatin1(key), defaultValue);
}
}

ServerSocket::ServerSocket()
    : QTcpServer(nullptr)
    , CommonSocket(true)
{
    theInstance = this;
    // Needed for the error type to travel through queued signal connections.
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    theOneSecTimer = new QTimer;
    theKeepAliveTimer = new QTimer;
    theNotificationTimer = new QTimer;
    connect(this, &QTcpServer::newConnection, this, &ServerSocket::OnConnect);
    connect(theOneSecTimer, &QTimer::timeout, this, &ServerSocket::On1SecTimer);
    connect(theKeepAliveTimer, &QTimer::timeout, this, &ServerSocket::OnKeepAlive);
    connect(theNotificationTimer, &QTimer::timeout, this, &ServerSocket::OnNotificationTimer);
    theOneSecTimer->start(1000);
    // The settings are in seconds and QTimer takes milliseconds: the default of 5 gives 5000.
    theKeepAliveTimer->start(secondsSetting("keepalivesecs", 5) * 1000);
    theNotificationTimer->start(secondsSetting("notificationtimeoutsecs", 1) * 1000);
}

ServerSocket::~ServerSocket()
{
    // New calls from other threads are refused from here on; those under way are released by
    // the aborts below and waited for before anything is taken apart.
    theEnding = true;
    DeleteTimers();
    // Copied out so that each theControlMutex below is taken without holding theMutex, and so that
    // the controls can still be reached once the map is cleared.
    std::vector<ControlPtr> controls;
    {
        QMutexLocker lock(&theMutex);
        for (const auto& entry : _theSocketControl) {
            controls.push_back(entry.second);
            if (entry.second->theConnectedSocket)
                theSockets.erase(entry.second->theConnectedSocket);
            entry.second->theConnectedSocket = nullptr;
        }
        _theSocketControl.clear();
    }
    // A thread that still waits on a client hears that the client is gone.
    for (const ControlPtr& control : controls) {
        QMutexLocker lock(&control->theControlMutex);
        // Set under the control's mutex, so that a waiter testing the flag under the same mutex
        // cannot miss the wake between its test and its wait.
        control->theAborted = true;
        control->theResponseCondition.wakeAll();
    }
    // Granted when the last static call has let go of its read lock. Taken before the aborts
    // above, it could wait on a call that is itself still waiting for a client.
    QWriteLocker users(&theUsers);
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        // abort emits disconnected, which must not reach OnDisconnect during destruction. This
        // also cuts the destroyed handler from OnConnect, which uses this object and would
        // otherwise run when the QObject base deletes its child sockets.
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
    delete theOneSecTimer;
    delete theKeepAliveTimer;
    delete theNotificationTimer;
    theInstance = nullptr;
    // Lowered only after theInstance is null: from here on the null pointer refuses calls, and a
    // later instance can serve.
    theEnding = false;
}

// The read lock is held for the whole call, so the instance outlives it. No instance and an
// instance being destroyed give the caller the same error. An empty filePath means a command
// without a file.
EVKError ServerSocket::SendCommand(const EVKMessageType& type, const std::vector<QString>& args, EVKParsedArgs* result,
                                   const EVKNODE& node, const QString& filePath)
{
    QReadLocker users(&theUsers);
    if (!theInstance || theEnding)
        return notServing("Internal error");
    QFile* file = filePath.isEmpty() ? nullptr : new QFile(filePath);
    return theInstance->_SendCommand(type, args, result, node, file);
}

// There is no error result here: without a serving instance the caller gets an empty array.
QByteArray ServerSocket::PrepareCommand(const EVKMessageType& type, const std::vector<QString>& args, const EVKNODE& node)
{
    QReadLocker users(&theUsers);
    if (!theInstance || theEnding)
        return QByteArray();
    return theInstance->_PrepareCommand(type, args, node);
}

QByteArray ServerSocket::PrepareCommand(const EVKMessageType& type, const QByteArray& wire, const EVKNODE& node)
{
    QReadLocker users(&theUsers);
    if (!theInstance || theEnding)
        return QByteArray();
    return theInstance->_PrepareCommand(type, wire, node);
}

// The lock is let go between StartCommand and FinishCommand, so the server may end in between;
// FinishCommand then returns the error instead of a result.
EVKError ServerSocket::StartCommand(const EVKMessageType& type, const QByteArray& payload, const EVKNODE& node)
{
    QReadLocker users(&theUsers);
    if (!theInstance || theEnding)
        return notServing("Internal error");
    return theInstance->_StartCommand(type, payload, node);
}

EVKError ServerSocket::FinishCommand(const EVKNODE& node, EVKParsedArgs* result)
{
    QReadLocker users(&theUsers);
    if (!theInstance || theEnding)
        return notServing("Internal error");
    return theInstance->_FinishCommand(node, result);
}

// error selects the message type, and sequence is passed on unchanged, so it has to be the one of
// the command being answered.
EVKError ServerSocket::SendResponse(const EVKNODE& node, const std::vector<QString>& results, bool error,
                                    unsigned char sequence)
{
    QReadLocker users(&theUsers);
    if (!theInstance || theEnding)
        return notServing("Internal error");
    return theInstance->_Send(EVKMessageType(error ? int(eMsgError) : int(eMsgResultSet)), results, node, sequence, nullptr);
}

void ServerSocket::PopAckedSentFiles(const EVKNODE& node, std::vector<QString>& out)
{
    if (theInstance)
        theInstance->_PopAckedSentFiles(node, out, true);
}

// Each known client takes one index, shared by its seven arguments, so a reader can put a client's
// fields together again. Clients without a socket are listed too, with active set to N.
void ServerSocket::ConnectionsReport(std::vector<QString>& report)
{
    if (!theInstance)
        return;
    QMutexLocker lock(&theMutex);
    unsigned index = 0;
    for (const auto& entry : theInstance->_theSocketControl) {
        const SocketControl& control = *entry.second;
        const SocketControl::EVKConnection& connection = control.theConnection;
        EVKArgs::MakeIndexedArg(report, QStringLiteral("connectedat"), index, connection.theConnectedAt.toString(Qt::TextDate));
        EVKArgs::MakeIndexedArg(report, QStringLiteral("buildnumber"), index, connection.theBuildNumber);
        EVKArgs::MakeIndexedArg(report, QStringLiteral("computername"), index, connection.theComputerName);
        EVKArgs::MakeIndexedArg(report, QStringLiteral("productcode"), index, connection.theProductCode);
        EVKArgs::MakeIndexedArg(report, QStringLiteral("username"), index, connection.theUserName);
        EVKArgs::MakeIndexedArg(report, QStringLiteral("dropouts"), index, QString::number(connection.theDropouts));
        EVKArgs::MakeIndexedArg(report, QStringLiteral("active"), index,
                                control.theConnectedSocket ? QStringLiteral("Y") : QStringLiteral("N"));
        ++index;
    }
}

// Fills in what the client said about itself. A node without a control is passed over silently.
void ServerSocket::RecordConnection(const EVKNODE& node, const QString& userName, const QString& computerName,
                                    const QString& productCode, const QString& buildNumber)
{
    if (!theInstance)
        return;
    QMutexLocker lock(&theMutex);
    const ControlPtr control = theInstance->LockedFindControl(node);
    if (!control)
        return;
    control->theConnection.theUserName = userName;
    control->theConnection.theComputerName = computerName;
    control->theConnection.theProductCode = productCode;
    control->theConnection.theBuildNumber = buildNumber;
}

// Every failure gives kUnidentified, for which PeerFileRights::Run does no work, so a client that
// has gone is refused rather than served with the server's rights.
int ServerSocket::PeerUid(const EVKNODE& node)
{
    if (!theInstance)
        return PeerFileRights::kUnidentified;
    QMutexLocker lock(&theMutex);
    const ControlPtr control = theInstance->LockedFindControl(node);
    return control ? control->thePeerUid : PeerFileRights::kUnidentified;
}

// Without an instance the answer is true, so code running without a server does not take its peer
// for gone. With one, a client that is known but has no socket counts as not connected.
bool ServerSocket::IsConnected(const EVKNODE& node)
{
    if (!theInstance)
        return true;
    QMutexLocker lock(&theMutex);
    const ControlPtr control = theInstance->LockedFindControl(node);
    return control && control->theConnectedSocket;
}

QString ServerSocket::GetPwd(const QString& peerAddress) const
{
    QMutexLocker lock(&pwMutex);
    // operator[] adds an empty password for an address not seen before, so even this read changes
    // the map and needs the mutex.
    return thePasswords[peerAddress];
}

void ServerSocket::SetPassword(const QString& peerAddress, const QString& password)
{
    QMutexLocker lock(&pwMutex);
    thePasswords[peerAddress] = password;
}

// Only posts the notification, with its data and broadcast flag added as arguments; clients hear
// of it from a later timer tick. The last two parameters are ignored.
void ServerSocket::PushNotification(const EVKNODE& node, int code, const std::vector<QString>& args, const QString& data,
                                    bool broadcast, const QString&, int)
{
    std::vector<QString> copy = args;
    EVKArgs::MakeArg(copy, QStringLiteral("notificationdata"), data);
    EVKArgs::MakeBoolArg(copy, QStringLiteral("broadcast"), broadcast);
    QMutexLocker lock(&theNotificationMutex);
    thePostedNotifications.emplace_back(node, code, copy);
    // Data "A" is a bare signal: the timer stores no arguments for it, so there will be nothing to
    // fetch.
    if (data != QLatin1String("A"))
        gNotificationPending = true;
}

// Hands out the oldest entry for this node and code and removes it. args stays as passed in when
// none matches.
void ServerSocket::GetNotification(const EVKNODE& node, int code, std::vector<QString>& args)
{
    QMutexLocker lock(&theNotificationMutex);
    for (auto entry = _thePendingNotifications.begin(); entry != _thePendingNotifications.end(); ++entry) {
        if (std::get<0>(*entry) == node && std::get<1>(*entry) == code) {
            args = std::get<2>(*entry);
            _thePendingNotifications.erase(entry);
            break;
        }
    }
    if (_thePendingNotifications.empty())
        gNotificationPending = false;
}

// Works in steps, each lock held only for its own: take the posted list, copy the clients' nodes,
// match the two without a lock, store the data, then arm at most one character. theMutex and
// theNotificationMutex are never held together here, so no lock order between them is needed.
void ServerSocket::OnNotificationTimer()
{
    std::list<Notification> posted;
    {
        QMutexLocker lock(&theNotificationMutex);
        posted.swap(thePostedNotifications);
    }
    std::vector<std::pair<EVKNODE, bool>> peers; // node, detached
    std::set<EVKNODE> known;
    {
        QMutexLocker lock(&theMutex);
        for (const auto& entry : theSockets) {
            known.insert(entry.second);
            const ControlPtr control = LockedFindControl(entry.second);
            if (control)
                peers.emplace_back(entry.second, control->theConnectedSocket == nullptr);
        }
    }
    std::set<EVKNODE> detached;
    std::list<Notification> queue;
    // Code 0 stands for the first main object and code 1 for the second, if the program has one.
    const int codes = EVKGetMainObject2() ? 2 : 1;
    for (const auto& peer : peers) {
        if (peer.second)
            detached.insert(peer.first);
        for (int code = 0; code < codes; ++code) {
            for (const Notification& entry : posted) {
                const std::vector<QString>& args = std::get<2>(entry);
                const QString data = EVKArgs::NamedArg(args, QStringLiteral("notificationdata"), true);
                const bool broadcast = EVKArgs::NamedBoolArg(args, QStringLiteral("broadcast"));
                const bool addressed = std::get<0>(entry) == peer.first && std::get<1>(entry) == code;
                // A plain notification goes to the addressed pair of node and code, a broadcast to
                // every pair but that one. With clients X and Y and two codes, a broadcast naming
                // X and 0 reaches X with 1 and Y with 0 and 1.
                if (addressed == broadcast)
                    continue;
                if (data != QLatin1String("A"))
                    queue.emplace_back(peer.first, code, args);
                // Only the first character of the data travels as the signal; the full arguments
                // wait in the pending list.
                notificationTriggers.emplace_back(peer.first, code, data.isEmpty() ? '\0' : data.toLatin1().at(0));
            }
        }
    }
    while (!queue.empty() && detached.count(std::get<0>(queue.front())))
        queue.pop_front();
    // Data for nodes that are gone moves behind the rest, once round at most.
    for (size_t moves = queue.size(); moves > 0 && !known.count(std::get<0>(queue.front())); --moves)
        queue.splice(queue.end(), queue, queue.begin());
    {
        QMutexLocker lock(&theNotificationMutex);
        _thePendingNotifications.splice(_thePendingNotifications.end(), queue);
    }
    // At most one trigger leaves per tick, after the data is stored so that the client can find
    // it. One that cannot be armed yet stays in front and is tried again: five triggers need at
    // least five ticks.
    if (!notificationTriggers.empty()) {
        const Trigger& next = notificationTriggers.front();
        if (ArmNotification(std::get<0>(next), std::get<1>(next), std::get<2>(next)))
            notificationTriggers.pop_front();
    }
}

// A single attempt: the character is not queued when the client still has a different one pending.
void ServerSocket::Notify(const EVKNODE& node, int code, char character)
{
    ArmNotification(node, code, character);
}

// True means the trigger is dealt with, not that it was delivered. An unknown node also gives
// true, or its trigger would block the front of the queue for good.
bool ServerSocket::ArmNotification(const EVKNODE& node, int code, char character)
{
    {
        QMutexLocker lock(&theMutex);
        const ControlPtr control = LockedFindControl(node);
        if (!control)
            return true;
        // A space means nothing is pending. With 'A' pending, another 'A' merges with it and
        // returns true, while a 'B' returns false.
        if (control->theNotificationCode != ' ' && control->theNotificationCode != character)
            return false; // one pending code per client: this one waits for a later tick
        if (code != 0 && EVKGetMainObject2())
            control->theNotifyMain2 = true;
        else
            control->theNotifyMain1 = true;
        control->theNotificationCode = character;
    }
    PostNextSendEvent(false);
    return true;
}

QString ServerSocket::GetSocketType() const
{
    return QStringLiteral("ServerSocket");
}

void ServerSocket::DoSigFileProgress(const QString& fileName, qint64 received, qint64 size, int fileIndex, int fileCount)
{
    emit evkSigFileProgress(fileName, received, size, fileIndex, fileCount);
}

void ServerSocket::PostNextSendEvent(bool delayed)
{
    if (!delayed) {
        // postEvent may be called from any thread and takes ownership of the event; the sending
        // then happens in this object's event loop.
        QCoreApplication::postEvent(this, new QEvent(kNextSendEventType));
        return;
    }
    theTimedSendPending = true;
    // Half the acknowledgement timeout in milliseconds: 10 seconds would give 5000.
    QTimer::singleShot(theAckTimeoutSecs * 500, this, &ServerSocket::OnNextSendEventTimed);
}

bool ServerSocket::event(QEvent* event)
{
    // CommonSocket looks first and returns true for what it handled. The rest must reach
    // QTcpServer, or queued slot calls to this object would stop working.
    return CommonSocket::event(event) || QTcpServer::event(event);
}

QObject* ServerSocket::SocketObject()
{
    return this;
}

void ServerSocket::OnConnect()
{
    // One newConnection signal may stand for several waiting connections, so all are taken.
    while (QTcpSocket* socket = nextPendingConnection()) {
        if (int(theAccepted.size()) >= kMaxPeers) {
            EVKLog(EVKLog::Err) << "Connection from " << socket->peerAddress().toString() << ":"
                                << QString::number(socket->peerPort()) << " refused: " << QString::number(kMaxPeers)
                                << " connections are open";
            // No slot is connected to this socket yet, so the refusal does not run OnDisconnect.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        theAccepted.insert(socket);
        // Covers a socket deleted without a disconnected signal, whose entry would go on counting
        // towards kMaxPeers. The pointer serves only as a key here.
        connect(socket, &QObject::destroyed, this, [this, socket] { theAccepted.erase(socket); });
        connect(socket, &QAbstractSocket::disconnected, this, &ServerSocket::OnDisconnect);
        connect(socket, &QIODevice::readyRead, this, &ServerSocket::OnReadyRead);
        connect(socket, &QAbstractSocket::errorOccurred, this, &ServerSocket::OnError);
        DoCommonConnect(socket, true);
        DoKeepAlive(socket);
    }
}

void ServerSocket::OnDisconnect()
{
    QTcpSocket* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    // Frees the place at once instead of when the deferred deletion runs.
    theAccepted.erase(socket);
    EVKNODE node;
    bool known = false;
    {
        QMutexLocker lock(&theMutex);
        const auto found = theSockets.find(socket);
        if (found != theSockets.end()) {
            node = found->second;
            known = true;
        }
    }
    if (known) {
        // Emitted with theMutex released, since receivers may call methods that take it, and
        // before DoCommonDisconnect does its part. A socket no longer in theSockets gives no
        // signal.
        emit evkSigDisconnect(node);
        DoCommonDisconnect(socket);
    }
    // Deferred because this slot runs inside a signal of the socket itself.
    socket->deleteLater();
}

void ServerSocket::OnReadyRead()
{
    if (QTcpSocket* socket = qobject_cast<QTcpSocket*>(sender()))
        DoCommonReadyRead(socket);
}

void ServerSocket::OnNextSendEventTimed()
{
    CommonSocket::OnNextSendEventTimed();
}

void ServerSocket::On1SecTimer()
{
    Do1SecTimer();
}

// Nothing to do here: a connection that is lost also emits disconnected, and OnDisconnect cleans
// up.
void ServerSocket::OnError(QAbstractSocket::SocketError)
{
}

void ServerSocket::OnKeepAlive()
{
    // Collected under the lock and written to after it, because a failing write may lead to
    // OnDisconnect, which takes theMutex itself.
    std::vector<std::pair<ControlPtr, QTcpSocket*>> connected;
    {
        QMutexLocker lock(&theMutex);
        for (const auto& entry : _theSocketControl) {
            if (entry.second->theConnectedSocket)
                connected.emplace_back(entry.second, entry.second->theConnectedSocket);
        }
    }
    // A socket that refuses the byte reports its failure through its own signals.
    for (const auto& entry : connected)
        WriteTo(entry.first, entry.second, {{&ControlRecord::kKeepAlive, 1}});
}

// A silent client is dropped only when its connection closes.
void ServerSocket::OnKeptAliveTimeout()
{
}
