#include "vorn/clientevents.h"

#include "vorn/daemonlog.h"
#include "vorn/datasource.h"
#include "vorn/kextloader.h"
#include "vorn/vorn.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkstart.h"
#include "evk/evkcommon/evkutils.h"
#include "evk/evkcomms/serversocket.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

std::map<EVKNODE, ClientEvents*> ClientEvents::theRegisteredClients;
QRecursiveMutex ClientEvents::theMutex;
std::atomic<bool> ClientEvents::theCalibrateRunning{false};
std::atomic<bool> ClientEvents::theMousePortSwitchedOff{false};
std::atomic<bool> ClientEvents::theAnyRegistered{false};
std::atomic<quint64> ClientEvents::theQueuedTypes{0};
int ClientEvents::theHousekeepIntervalMs = 2000;
const QString ClientEvents::theKextPath = QStringLiteral("/Library/Extensions/hxvornmxhid.kext");

namespace {
const int kTerminateWaitMs = 5000;
const QString kRawRecordProgram = QStringLiteral("UTILS_RAW_RECORD");
const QString kCalibrateProgram = QStringLiteral("VORN Calibrate");

_PointerEvent configurationRecord(quint16 subKind)
{
    _PointerEvent event;
    std::memset(&event, 0, sizeof event);
    event.type = _EventTypeConfiguration;
    event._pe._configEvent.subKind = subKind;
    return event;
}
}

ClientEvents::ClientEvents(const EVKNODE& aNode)
    : EVKSql(EVKNODE(0, QString()))
    , node(aNode)
{
    connect(this, &QThread::started, this, &ClientEvents::OnStarted, Qt::DirectConnection);
    moveToThread(this);
    // Before the thread runs: a disconnect meanwhile waits in its queue instead of being lost.
    if (ServerSocket::theInstance)
        connect(ServerSocket::theInstance, &ServerSocket::evkSigDisconnect, this, &ClientEvents::OnDisconnect);
    start(QThread::TimeCriticalPriority);
}

ClientEvents::~ClientEvents()
{
    quit();
    wait();
}

ClientEvents* ClientEvents::LockedFind(const EVKNODE& aNode)
{
    const auto found = theRegisteredClients.find(aNode);
    return found == theRegisteredClients.end() ? nullptr : found->second;
}

ClientEvents* ClientEvents::LockedFindOrCreate(const EVKNODE& aNode)
{
    ClientEvents* client = LockedFind(aNode);
    if (!client) {
        client = new ClientEvents(aNode);
        theRegisteredClients[aNode] = client;
    }
    return client;
}

void ClientEvents::Register(const EVKNODE& aNode, const QString& function, const QString& context, quint64 mask)
{
    // Asked first: the server's lock is never taken under the registry's.
    const bool connected = ServerSocket::IsConnected(aNode);
    bool trayAgentsFirst = false;
    {
        QMutexLocker lock(&theMutex);
        ClientEvents* client = LockedFindOrCreate(aNode);
        trayAgentsFirst = client->RegisterMember(function, context, mask);
        // A command that came just before its client went may run after the disconnect: without
        // this the client would stay registered, and held, for ever.
        if (!connected)
            client->Disconnected();
    }
    // The command may take its time: the registry is not held meanwhile, or no touch could be
    // queued for anyone until it ends.
    if (trayAgentsFirst) {
        RegisterKext();
        if (gAutoLogging) {
            gAutoLogging = false;
            DaemonLog::SetOptions(0);
        }
    }
}

bool ClientEvents::RegisterMember(const QString& function, const QString& context, quint64 mask)
{
    // Loading the extension once per run is enough; the flag is set whatever the log options.
    static bool first = false;
    bool trayAgentsFirst = false;
    if (!first && programName.toLower().contains(QLatin1String("vorn daemon"))) {
        first = true;
        trayAgentsFirst = true;
    }
    registered = true;
    LockedUpdateSummary();
    registrations[std::make_pair(function, context)] = mask;
    UpdateRegisteredTypes();
    StopHousekeeping();
    if (started && !queue.empty())
        emit sigEvent();
    return trayAgentsFirst;
}

void ClientEvents::RegisterKext()
{
    const int exitCode = KextLoader::Load(theKextPath);
    // Statements of its own: the client may be gone by the time the command ends.
    EVKSql sql{EVKNODE(0, QString())};
    sql.DatabaseRequest(
        QStringLiteral("delete from vorn_setting where name = 'private.kextload.status' and id_vorn_controller = 0"),
        eNoTransaction);
    sql._SQL() << "insert into vorn_setting (id_vorn_controller,name,value,is_int,is_connection_specific, help_text)\n"
               << "VALUES\n"
               << "    (" << 0 << "," << Quote(QStringLiteral("private.kextload.status")) << ","
               << Quote(QString::number(exitCode)) << "," << 1 << "," << 0 << "," << Quote(QString()) << ");\n";
    sql.DatabaseRequest(eNoTransaction);
    if (exitCode == 27)
        PostDeviceStatusMessage(QStringLiteral("Unable to register KEXT"), 2);
}

void ClientEvents::UnregisterFunction(const EVKNODE& aNode, const QString& function)
{
    QMutexLocker lock(&theMutex);
    ClientEvents* client = LockedFind(aNode);
    if (!client)
        return;
    for (auto it = client->registrations.begin(); it != client->registrations.end();)
        it = it->first.first == function ? client->registrations.erase(it) : std::next(it);
    client->UpdateRegisteredTypes();
    EVKLog(EVKLog::Trc) << client->programName << " Unregistered cb: " << function;
}

void ClientEvents::UnregisterContext(const EVKNODE& aNode, const QString& context)
{
    QMutexLocker lock(&theMutex);
    ClientEvents* client = LockedFind(aNode);
    if (!client)
        return;
    for (auto it = client->registrations.begin(); it != client->registrations.end();)
        it = it->first.second == context ? client->registrations.erase(it) : std::next(it);
    client->UpdateRegisteredTypes();
    EVKLog(EVKLog::Trc) << client->programName << " Unregistered context: " << context;
}

void ClientEvents::AppendEncodedItem(EVKWireBuilder& wire, unsigned index, const _PointerEvent& event)
{
    // "encoded:<index>=<base64 of the record's bytes>", written in place.
    char prefix[32] = "encoded:";
    char* end = WriteDecimal(prefix + 8, index);
    *end++ = '=';
    wire.BeginItem();
    QByteArray& bytes = wire.Bytes();
    bytes.append(prefix, int(end - prefix));
    AppendBase64(reinterpret_cast<const char*>(&event), int(sizeof event), bytes);
    wire.EndItem();
}

// The owner's thread is woken when the queue stops being empty; it then takes the whole queue.
// A client that does not read loses its oldest records rather than the daemon its memory.
void ClientEvents::Enqueue(ClientEvents& client, const _PointerEvent& event)
{
    if (client.queue.size() >= (client.registered ? kMaxQueuedRecords : kGoneQueuedRecords)) {
        client.queue.pop_front();
        ++client.dropped;
    }
    client.queue.push_back(event);
    if (client.queue.size() == 1)
        emit client.sigEvent();
}

void ClientEvents::ReportDropped()
{
    if (dropped == 0)
        return;
    EVKLog(EVKLog::Err) << "Client " << QString::number(node.first) << " " << programName << " did not read its records: "
                        << QString::number(dropped) << " of them dropped";
    dropped = 0;
}

void ClientEvents::PostEvent(const _PointerEvent& event)
{
    // Most records of a touch are of types no client asked for: they need no lock.
    if ((theQueuedTypes.load() & event.type) == 0)
        return;
    QMutexLocker lock(&theMutex);
    for (const auto& entry : theRegisteredClients) {
        if (entry.second->EventTypeRegistered(event.type))
            Enqueue(*entry.second, event);
    }
}

void ClientEvents::PostConfiguration(quint16 subKind)
{
    PostEvent(configurationRecord(subKind));
}

void ClientEvents::PostDeviceStatusMessage(const QString& text, int level)
{
    _PointerEvent event = configurationRecord(_ConfigDeviceStatus);
    event._pe._configEvent.level = quint16(level);
    const QByteArray latin1 = text.toLatin1().left(kDeviceStatusTextMax);
    std::memcpy(event._pe._configEvent.text, latin1.constData(), size_t(latin1.size()));
    PostEvent(event);
}

bool ClientEvents::EventTypeRegistered(quint64 type) const
{
    return (registeredTypes & type) != 0;
}

void ClientEvents::UpdateRegisteredTypes()
{
    registeredTypes = 0;
    for (const auto& entry : registrations)
        registeredTypes |= entry.second;
    LockedUpdateSummary();
}

void ClientEvents::RegisterProgram(const EVKNODE& aNode, const QString& program, bool registerAsRunning,
                                   bool failIfRunning, bool signalRunningApps, unsigned value)
{
    {
        QMutexLocker lock(&theMutex);
        if (signalRunningApps) {
            _PointerEvent signal = configurationRecord(_ConfigSignalProgram);
            signal._pe._configEvent.value = value;
            for (const auto& entry : theRegisteredClients) {
                ClientEvents& holder = *entry.second;
                if (holder.programs.count(program) && holder.EventTypeRegistered(_EventTypeConfiguration))
                    Enqueue(holder, signal);
            }
        }
        if (failIfRunning) {
            for (const auto& entry : theRegisteredClients) {
                if (entry.second->registered && entry.second->programs.count(program))
                    EVKThrow(QStringLiteral("Already Running"));
            }
        }
        // Every request makes its client first; a node without one still gets one here.
        ClientEvents* caller = LockedFindOrCreate(aNode);
        if (!registerAsRunning) {
            if (!failIfRunning && !signalRunningApps) {
                caller->programs.erase(program);
                LockedUpdateSummary();
                EVKLog(EVKLog::Trc) << program << " Unregistered";
            }
            return;
        }
        caller->programs.insert(program);
        LockedUpdateSummary();
        caller->programName = program;
        EVKLog(EVKLog::Trc) << program << " Registered";
    }
    PostConfiguration(_ConfigClientsChanged);
}

void ClientEvents::MousePortInterfaceEnable(const EVKNODE& aNode, bool enable)
{
    QMutexLocker lock(&theMutex);
    if (ClientEvents* client = LockedFind(aNode)) {
        client->mousePortDisabled = !enable;
        LockedUpdateSummary();
    }
}

bool ClientEvents::IsMousePortInterfaceEnabled()
{
    // Asked for every touch: nobody switched off is the common answer, found without the lock.
    if (!theMousePortSwitchedOff.load())
        return true;
    QMutexLocker lock(&theMutex);
    for (const auto& entry : theRegisteredClients) {
        if (entry.second->registered && entry.second->mousePortDisabled) {
            if (DaemonLog::Options() & EVKLog::DebugHigh)
                EVKLog(EVKLog::Dbg) << "IsMousePortInterfaceEnabled() returns false disabled by process " << entry.first.first;
            return false;
        }
    }
    return true;
}

bool ClientEvents::IsCalibrateRunning()
{
    return theCalibrateRunning.load();
}

void ClientEvents::LockedUpdateSummary()
{
    bool calibrate = false;
    bool mousePortOff = false;
    bool anyRegistered = false;
    quint64 queuedTypes = 0;
    for (const auto& entry : theRegisteredClients) {
        const ClientEvents& client = *entry.second;
        calibrate = calibrate || (client.registered && client.programs.count(kCalibrateProgram));
        mousePortOff = mousePortOff || (client.registered && client.mousePortDisabled);
        anyRegistered = anyRegistered || client.registered;
        // A client between its disconnect and its removal still queues what it asked for.
        queuedTypes |= client.registeredTypes;
    }
    theCalibrateRunning.store(calibrate);
    theMousePortSwitchedOff.store(mousePortOff);
    theAnyRegistered.store(anyRegistered);
    theQueuedTypes.store(queuedTypes);
}

bool ClientEvents::AnyConnected()
{
    return theAnyRegistered.load();
}

size_t ClientEvents::ClientCount()
{
    QMutexLocker lock(&theMutex);
    return theRegisteredClients.size();
}

size_t ClientEvents::QueuedRecords(const EVKNODE& aNode)
{
    QMutexLocker lock(&theMutex);
    const ClientEvents* client = LockedFind(aNode);
    return client ? client->queue.size() : 0;
}

void ClientEvents::OnStarted()
{
    connect(this, &QThread::finished, this, &ClientEvents::OnFinished, Qt::DirectConnection);
    // Queued even when this thread emits it: the send waits for the client, and whoever emits
    // may hold the registry's lock, which the touch pipeline needs for every record.
    connect(this, &ClientEvents::sigEvent, this, &ClientEvents::OnEvent, Qt::QueuedConnection);
    connect(this, &ClientEvents::sigDisconnected, this, &ClientEvents::OnDisconnect);
    housekeepTimer = new QTimer;
    housekeepTimer->setSingleShot(true);
    housekeepTimer->setInterval(theHousekeepIntervalMs);
    connect(housekeepTimer, &QTimer::timeout, this, &ClientEvents::OnHousekeep);
    QMutexLocker lock(&theMutex);
    started = true;
    // Records queued before the thread ran are sent now.
    if (!queue.empty())
        emit sigEvent();
}

void ClientEvents::OnEvent()
{
    QByteArray payload;
    payload.swap(prepared);
    // A client that is gone loses the records, those made ready too.
    if (!payload.isEmpty() && !registered.load())
        return;
    if (payload.isEmpty())
        payload = PrepareMessage();
    if (payload.isEmpty())
        return;
    const EVKMessageType type(eMsgPointerEvent);
    if (!!ServerSocket::StartCommand(type, payload, node))
        return;
    // The next message is made while the client reads this one; it goes out after the answer,
    // as every message 5120 does.
    prepared = PrepareMessage();
    EVKParsedArgs reply;
    ServerSocket::FinishCommand(node, &reply);
    // After what came meanwhile for this thread: queued, not called from here.
    if (!prepared.isEmpty())
        QMetaObject::invokeMethod(this, &ClientEvents::OnEvent, Qt::QueuedConnection);
}

QByteArray ClientEvents::PrepareMessage()
{
    {
        QMutexLocker lock(&theMutex);
        if (!registered || queue.empty())
            return QByteArray();
        // Only the records are taken under the lock: the pipeline posting more never waits for
        // this thread's encoding.
        queue.take(kMaxRecordsPerMessage, sending);
        ReportDropped();
        // The rest goes in a later message.
        if (!queue.empty())
            QMetaObject::invokeMethod(this, &ClientEvents::OnEvent, Qt::QueuedConnection);
    }
    // The wire form is written straight into a buffer kept from message to message.
    const int itemBytes = EVKWireBuilder::kLengthSize + 14 + int(sizeof(_PointerEvent) + 2) / 3 * 4;
    wire.Clear(EVKWireBuilder::kCountSize + int(sending.size()) * itemBytes);
    for (size_t i = 0; i < sending.size(); ++i)
        AppendEncodedItem(wire, unsigned(i), sending[i]);
    return ServerSocket::PrepareCommand(EVKMessageType(eMsgPointerEvent), wire.Wire(), node);
}

void ClientEvents::OnDisconnect(const EVKNODE& aNode)
{
    if (aNode == node)
        ClientDisconnected(aNode);
}

void ClientEvents::ClientDisconnected(const EVKNODE& aNode)
{
    QMutexLocker lock(&theMutex);
    if (ClientEvents* client = LockedFind(aNode))
        client->Disconnected();
}

void ClientEvents::Disconnected()
{
    registered = false;
    LockedUpdateSummary();
    dropped += queue.keepNewest(kGoneQueuedRecords);
    if (programs.count(kRawRecordProgram))
        DataSource::RecordRawEnd();
    StartHousekeeping();
}

void ClientEvents::StartHousekeeping()
{
    // Nothing is sent to a client that has gone (PrepareMessage), so nothing is built for it
    // until it registers again.
    const auto start = [this] {
        sending = std::vector<_PointerEvent>();
        prepared = QByteArray();
        wire = EVKWireBuilder();
        if (housekeepTimer)
            housekeepTimer->start();
    };
    if (QThread::currentThread() == this)
        start();
    else
        QMetaObject::invokeMethod(this, start, Qt::QueuedConnection);
}

void ClientEvents::StopHousekeeping()
{
    if (QThread::currentThread() == this && housekeepTimer)
        housekeepTimer->stop();
    else
        QMetaObject::invokeMethod(this, [this] { if (housekeepTimer) housekeepTimer->stop(); }, Qt::QueuedConnection);
}

void ClientEvents::OnHousekeep()
{
    {
        QMutexLocker lock(&theMutex);
        // A registration may have come in while the timer's stop was on its way.
        if (registered)
            return;
        const auto found = theRegisteredClients.find(node);
        if (found != theRegisteredClients.end() && found->second == this)
            theRegisteredClients.erase(found);
        LockedUpdateSummary();
        ReportDropped();
    }
    PostConfiguration(_ConfigClientsChanged);
    quit();
}

void ClientEvents::OnFinished()
{
    delete housekeepTimer;
    housekeepTimer = nullptr;
    moveToThread(QCoreApplication::instance()->thread());
    deleteLater();
}

void ClientEvents::TerminateAll()
{
    std::vector<ClientEvents*> clients;
    {
        QMutexLocker lock(&theMutex);
        for (const auto& entry : theRegisteredClients)
            clients.push_back(entry.second);
        theRegisteredClients.clear();
        LockedUpdateSummary();
    }
    for (ClientEvents* client : clients)
        client->quit();
    for (ClientEvents* client : clients) {
        // A thread still stuck in a send is left alone rather than destroyed while it runs.
        if (client->wait(kTerminateWaitMs))
            delete client;
    }
}
