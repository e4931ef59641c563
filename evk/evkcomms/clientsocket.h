#pragma once

// The client end of a framework connection. A client process has one per target name (the empty
// name is the default server, the local daemon; another name is the host of another server), each
// living on its own ClientCommsThread. On that thread it connects, identifies itself, reconnects
// after every drop (one second after each of its first 61 consecutive failures, ten seconds apart
// after that) and drops a connection on which the server stays silent. Any thread sends a command
// through SendCommand, which blocks until the response has arrived.

#include "evk/evkcomms/commonsocket.h"

#include <QAbstractSocket>
#include <QMutex>
#include <QString>
#include <QTcpSocket>

#include <map>
#include <vector>

class EVKParsedArgs;
class EVKCancellable;

class ClientSocket : public QTcpSocket, public CommonSocket
{
    Q_OBJECT
public:
    // The target name must have no socket yet.
    explicit ClientSocket(const QString& target, QObject* parent = nullptr);
    ~ClientSocket() override;

    // The target's socket sends the command and waits (see the member form); "Internal error"
    // when the target has no socket.
    static EVKError SendCommand(const QString& target, unsigned long type, const std::vector<QString>& args,
                                EVKParsedArgs* result, const QString& filePath, EVKCancellable* request);
    // Sends the command and waits for its response. With a file path (message type 13) the file
    // goes gzip-compressed (or encrypted) from a temporary copy: "File error" when it does not
    // exist, "Unable to open <name>", "Failed to compress <name>", "Operation cancelled" when the
    // request's cancel text is set. The engine's errors otherwise.
    EVKError SendCommand(unsigned long type, const std::vector<QString>& args, EVKParsedArgs* result,
                         const QString& filePath, EVKCancellable* request);
    // The response to a command the server started, through the default target's socket;
    // "Internal error" when there is none.
    static EVKError SendResponse(const EVKNODE& node, const std::vector<QString>& results, bool error,
                                 unsigned char sequence);

    // The default target's socket, or null.
    static ClientSocket* PrimaryInstance();
    // The watcher's slot OnConnectStateChange(bool) hears the target's socket made after this call.
    static void SetConnectionWatcher(const QString& target, QObject* watcher);
    static void SetAutologinAs(const QString& name);
    // Whether the target's connection has been acknowledged by its server.
    static bool IsConnected(const QString& target);
    // Where the target's last attempt went and why it failed ("127.0.0.1 port 4146: Connection
    // refused", or "...: no answer yet" while a first attempt hangs); empty once it connects.
    static QString ConnectFailure(const QString& target);

    // Marks the running command for abort: an abort record goes to the server.
    void AbortCommand();
    // The automatic login as the operating-system user: a login request for main object 1 with
    // AutoLoginArguments. Nothing unless theAutoLoginAs is "<WINDOWS>".
    void DoLogin();
    // The password derived from evk/encryption_control.
    QString GetPwd(const QString& peer) const override;
    QString GetSocketType() const override;
    void DoSigFileProgress(const QString& fileName, qint64 received, qint64 size, int fileIndex, int fileCount) override;
    void DoSigCompressProgress(qint64 done, qint64 total);
    void PostNextSendEvent(bool delayed) override;
    void OnConnectionAcked() override;
    bool event(QEvent* event) override;

    // The arguments of the automatic login (theAutoLoginAs must be "<WINDOWS>").
    static std::vector<QString> AutoLoginArguments();
    // The password that an evk/encryption_control value stands for (decrypted with the key of
    // evk/encryption_control_key); empty for an empty value.
    static QString DecodeEncryptionControl(const QString& value, const QString& key);

    static QString theAutoLoginAs;
    // The account that the automatic login of a secondary main object names.
    static QString theSecondaryTestAccount;
    static QString theTestHost;
    static int theTestPort;
    // The reconnect schedule: a short delay after each of the first theShortRetries + 1
    // consecutive failures, the long one after that.
    static int theShortRetryMs;
    static int theLongRetryMs;
    static int theShortRetries;

signals:
    void ConnectStateChange(bool connected);
    void evkSigFileProgress(QString aFileName, qint64 aBytesReceived, qint64 aFileSize, int aNFile, int aNFiles);
    void evkSigCompressProgress(qint64 done, qint64 total);

public slots:
    void OnStateChanged(QAbstractSocket::SocketState state);
    void OnTryConnection();
    void OnReadyRead();
    void OnNextSendEventTimed();
    void On1SecTimer();
    void OnKeptAliveTimeout();
    void OnOwningThreadReady();

protected:
    QObject* SocketObject() override;
    QString TargetName() const override;

private:
    void DoClientConnected();
    void SetConnected(bool connected);
    // "<host> port <port>: " of the attempt under way.
    QString AttemptText() const;
    EVKError PreparePayloadFile(const QString& filePath, EVKCancellable* request, QFile*& payload);

    int theFailureCount;
    QString thePassword;
    const QString theServer;
    // The host and port of the attempt under way.
    QString theTriedHost;
    int theTriedPort = 0;

    static std::map<QString, ClientSocket*> theInstances;
    static std::map<QString, QObject*> theConnectionWatchers;
    static std::map<QString, bool> theConnectedTargets;
    static std::map<QString, QString> theConnectFailures;
    static QMutex theInstancesMutex;
};

// Splits a path at its last '/' or '\' (a separator at the very end is dropped first): folder up
// to and including the separator, name after it; no separator gives an empty folder.
void SplitPath(const QString& path, QString& folder, QString& name);
// The name a client shows for a transfer's target: its name part, cut before its last "#".
QString TransferName(const QString& target);
// The state's name for the log: "UnconnectedState" ... "ClosingState", else "???".
QString FormatSocketState(QAbstractSocket::SocketState state);
// Sets ClientSocket::theAutoLoginAs.
void EVKAutoLoginAs(const QString& name);
