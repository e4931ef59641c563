#pragma once

// One object per connected API client: its event registrations, the program names it
// registered, its mouse-port switch and its queue of pointer-event records, with a thread of its
// own that sends the queue to the client as message 5120, so that a slow client delays no other.
// The queue is bounded: a client that does not read loses its oldest records (one log line an
// episode), and the daemon keeps its memory. A registry keyed by the client's node holds them;
// one recursive mutex guards the registry and every client's members. A client that disconnects
// is removed housekeepInterval (2 s) later, unless it comes back; meanwhile it keeps only the
// newest kGoneQueuedRecords for its return, and nothing of what its messages were built in.

#include "api/include/vornpointerevent.h"
#include "evk/evkcommon/evknode.h"
#include "evk/evkcommon/evksql.h"
#include "evk/evkcommon/evkwirebuilder.h"
#include "vorn/recordqueue.h"

#include <QByteArray>
#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <map>
#include <set>
#include <vector>
#include <utility>

class QTimer;

class ClientEvents : public QThread, public EVKSql
{
    Q_OBJECT
public:
    ~ClientEvents() override;

    // Finds or makes the node's client, then stores mask for (function, context), replacing an
    // earlier mask of that pair. Every request of a client registers ("0", "0", 0).
    static void Register(const EVKNODE& node, const QString& function, const QString& context, quint64 mask);
    // Remove the node's registrations of that function (callback) or context.
    static void UnregisterFunction(const EVKNODE& node, const QString& function);
    static void UnregisterContext(const EVKNODE& node, const QString& context);

    // Queues the record for every client whose registrations hold its type bit. Any thread.
    static void PostEvent(const _PointerEvent& event);
    // A configuration record of that sub-kind and nothing else, to every client.
    static void PostConfiguration(quint16 subKind);
    // _ConfigDeviceStatus with the level and the text as Latin-1, cut to 59 characters.
    static void PostDeviceStatusMessage(const QString& text, int level);

    // The verb registerprogram; throws "Already Running" when failIfRunning finds the name held by
    // a registered client (the caller included).
    static void RegisterProgram(const EVKNODE& node, const QString& program, bool registerAsRunning, bool failIfRunning,
                                bool signalRunningApps, unsigned value);
    static void MousePortInterfaceEnable(const EVKNODE& node, bool enable);
    // False while a registered client has switched the mouse port off.
    static bool IsMousePortInterfaceEnabled();
    // A registered client holds the program name "VORN Calibrate".
    static bool IsCalibrateRunning();
    static bool AnyConnected();
    // The clients the registry holds, and the records queued for one (0 for an unknown node).
    static size_t ClientCount();
    static size_t QueuedRecords(const EVKNODE& node);

    static void ClientDisconnected(const EVKNODE& node);
    // Stops and deletes every client thread; the service's end.
    static void TerminateAll();

    // Delay between a disconnect and the removal; tests shorten it.
    static int theHousekeepIntervalMs;
    // The records a client's queue holds at most: 16 MiB of them.
    static constexpr size_t kMaxQueuedRecords = size_t(16) * 1024 * 1024 / sizeof(_PointerEvent);
    // What a client that has gone holds at most until it comes back or is removed: about two
    // seconds of a finger's records. Dozens of clients that leave while touches flow would
    // otherwise each fill a whole queue that no one reads.
    static constexpr size_t kGoneQueuedRecords = 1024;
    // The records of one message 5120 at most: a client far behind is sent its queue in parts, so
    // that the encoded message stays small too.
    static constexpr size_t kMaxRecordsPerMessage = 2048;
    // The virtual HID extension loaded for the tray agent.
    static const QString theKextPath;

signals:
    void sigEvent();
    void sigDisconnected(const EVKNODE& node);

private slots:
    void OnStarted();
    void OnEvent();
    void OnHousekeep();
    void OnDisconnect(const EVKNODE& node);
    void OnFinished();

private:
    explicit ClientEvents(const EVKNODE& node);

    // The node's client, made when absent; theMutex held.
    static ClientEvents* LockedFindOrCreate(const EVKNODE& node);
    static ClientEvents* LockedFind(const EVKNODE& node);
    static void Enqueue(ClientEvents& client, const _PointerEvent& event);
    // One item of message 5120: the record's index in the message and its bytes in base64.
    static void AppendEncodedItem(EVKWireBuilder& wire, unsigned index, const _PointerEvent& event);
    // The next message 5120, compressed, made of what the queue holds: the object's thread. Empty
    // when nothing waits or the client is gone.
    QByteArray PrepareMessage();
    // Ends an episode of dropped records with its one log line; theMutex held.
    void ReportDropped();

    // True for the tray agent's first registration of the run: the extension is loaded then.
    bool RegisterMember(const QString& function, const QString& context, quint64 mask);
    // Runs the extension's load command and records its outcome; without the registry's lock.
    static void RegisterKext();
    bool EventTypeRegistered(quint64 type) const;
    // Recomputes registeredTypes; after every change of registrations, theMutex held.
    void UpdateRegisteredTypes();
    void Disconnected();
    // Runs on the object's thread, whichever thread asks; lets the send buffers go too.
    void StartHousekeeping();
    void StopHousekeeping();

    // Written under theMutex; the object's thread also reads it without.
    std::atomic<bool> registered{false};
    bool started = false;
    bool mousePortDisabled = false;
    std::set<QString> programs;
    std::map<std::pair<QString, QString>, quint64> registrations;
    // The union of the registrations' masks: every record asks it for every client.
    quint64 registeredTypes = 0;
    const EVKNODE node;
    QString programName;
    RecordQueue queue{kMaxQueuedRecords};
    // The records of the message being sent: the object's thread only, kept from message to
    // message.
    std::vector<_PointerEvent> sending;
    // The message made while the client answered the last one; it goes out next.
    QByteArray prepared;
    EVKWireBuilder wire;
    quint64 dropped = 0; // records lost since the queue was last handed to the sender
    QTimer* housekeepTimer = nullptr;

    // What the pipeline asks several times per touch, kept current by every change of a
    // client's registration, programs or mouse-port switch and of the registry; theMutex held.
    static void LockedUpdateSummary();

    static std::map<EVKNODE, ClientEvents*> theRegisteredClients;
    static QRecursiveMutex theMutex;
    static std::atomic<bool> theCalibrateRunning;
    static std::atomic<bool> theMousePortSwitchedOff; // by a registered client
    static std::atomic<bool> theAnyRegistered;
    static std::atomic<quint64> theQueuedTypes; // the union of every listed client's registeredTypes
};
