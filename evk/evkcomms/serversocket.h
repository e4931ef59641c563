#pragma once

// The server end of the framework's connections: one per server process. It accepts clients,
// writes a keep-alive byte to each every evk/keepalivesecs seconds, reports dropped clients, keeps
// the per-peer passwords and the connected-clients report, and queues one-character notifications
// for clients. Any thread of the server sends a command to a client or a response to a client's
// command through the class-wide entry points. Its timers and slots run on the thread that made it.

#include "evk/evkcomms/commonsocket.h"

#include <QAbstractSocket>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>
#include <QTcpServer>

#include <atomic>
#include <list>
#include <map>
#include <set>
#include <tuple>
#include <vector>

class EVKParsedArgs;

// Set while pushed notification data waits to be fetched.
extern std::atomic<bool> gNotificationPending;

class ServerSocket : public QTcpServer, public CommonSocket
{
    Q_OBJECT
public:
    ServerSocket();
    // Ends the dispatch threads, forgets the clients and deletes the timers.
    ~ServerSocket() override;

    // A command to one client on its 'S' channel; blocks until the client's response. With a file
    // path (message type 13) the file is sent. "Internal error" without a server.
    static EVKError SendCommand(const EVKMessageType& type, const std::vector<QString>& args, EVKParsedArgs* result,
                                const EVKNODE& node, const QString& filePath);
    // The same command in steps (CommonSocket::_PrepareCommand): a sender builds its next command
    // while the client answers the last. An empty payload without a server or client.
    static QByteArray PrepareCommand(const EVKMessageType& type, const std::vector<QString>& args, const EVKNODE& node);
    static QByteArray PrepareCommand(const EVKMessageType& type, const QByteArray& wire, const EVKNODE& node);
    static EVKError StartCommand(const EVKMessageType& type, const QByteArray& payload, const EVKNODE& node);
    static EVKError FinishCommand(const EVKNODE& node, EVKParsedArgs* result);
    // The response to a client's command. "Internal error" without a server.
    static EVKError SendResponse(const EVKNODE& node, const std::vector<QString>& results, bool error,
                                 unsigned char sequence);
    static void PopAckedSentFiles(const EVKNODE& node, std::vector<QString>& out);
    // Per known client, in node order: "connectedat", "buildnumber", "computername",
    // "productcode", "username", "dropouts" and "active" ("Y" while connected) as indexed items.
    static void ConnectionsReport(std::vector<QString>& report);
    static void RecordConnection(const EVKNODE& node, const QString& userName, const QString& computerName,
                                 const QString& productCode, const QString& buildNumber);
    // The uid owning the node's end of its latest connection (a file it sent is finished with it
    // after a drop too); PeerFileRights::kUnidentified for an unknown node or owner.
    static int PeerUid(const EVKNODE& node);
    // Whether the node has a live connection now (a dropped peer may still come back); true when
    // the process has no server to ask.
    static bool IsConnected(const EVKNODE& node);

    // The peer's password; an empty entry is made for a peer without one.
    QString GetPwd(const QString& peerAddress) const override;
    void SetPassword(const QString& peerAddress, const QString& password);

    // Queues notification data for a client (code 0: main object 1, 1: main object 2).
    static void PushNotification(const EVKNODE& node, int code, const std::vector<QString>& args, const QString& data,
                                 bool broadcast, const QString& unused1 = QString(), int unused2 = 0);
    // Moves the first pending notification data of node and code into args.
    static void GetNotification(const EVKNODE& node, int code, std::vector<QString>& args);
    // Arms an 'N' record for the client.
    void Notify(const EVKNODE& node, int code, char character);

    QString GetSocketType() const override;
    void DoSigFileProgress(const QString& fileName, qint64 received, qint64 size, int fileIndex, int fileCount) override;
    void PostNextSendEvent(bool delayed) override;
    bool event(QEvent* event) override;

    static ServerSocket* theInstance;
    // Connections open at once at most; the next one is closed as it comes. Each may hold a
    // message of theMaxMessageBytes and a dispatch thread.
    static constexpr int kMaxPeers = 256;

signals:
    void evkSigFileProgress(QString aFileName, qint64 aBytesReceived, qint64 aFileSize, int aNFile, int aNFiles);
    void evkSigCompressProgress(qint64 done, qint64 total);
    void evkSigDisconnect(const EVKNODE& node);

public slots:
    void OnConnect();
    void OnDisconnect();
    void OnReadyRead();
    void OnNextSendEventTimed();
    void On1SecTimer();
    void OnNotificationTimer();
    void OnError(QAbstractSocket::SocketError error);
    void OnKeepAlive();
    void OnKeptAliveTimeout();

protected:
    QObject* SocketObject() override;

private:
    typedef std::tuple<EVKNODE, int, std::vector<QString>> Notification;
    typedef std::tuple<EVKNODE, int, char> Trigger;

    // False while the client still has another code pending.
    bool ArmNotification(const EVKNODE& node, int code, char character);

    // Held for reading by every call from another thread into the server through SendCommand
    // and SendResponse, for writing by the destructor: the server is not taken apart under a
    // thread that still uses it (a client's event thread at the service's end).
    static QReadWriteLock theUsers;
    static std::atomic<bool> theEnding;

    static std::map<QString, QString> thePasswords;
    static QMutex pwMutex;
    static QMutex theNotificationMutex;
    static std::list<Notification> thePostedNotifications;
    static std::list<Notification> _thePendingNotifications;
    std::list<Trigger> notificationTriggers;
    // The accepted connections that have not dropped; the server's thread only.
    std::set<QTcpSocket*> theAccepted;
};
