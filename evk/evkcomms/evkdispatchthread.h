#pragma once

// The thread that runs one peer's commands, one after another: the engine hands it each complete
// command (type, payload as received, sequence byte) and wakes it; it uncompresses (or decrypts)
// the payload, has the program's dispatcher run the command and sends the response back. It also
// finishes incoming file transfers into their target files. Different peers' threads run in
// parallel.

#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evknode.h"
#include "evk/evkcomms/inflatebudget.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <set>
#include <vector>

class EVKError;
class EVKParsedArgs;

class EVKDispatchThread : public QThread
{
    Q_OBJECT
public:
    enum eState {
        eDispatchCreated = 1,
        eDispatchRunning = 2,
        eDispatchAbortCommand = 3, // abandon the running command, without a response
        eDispatchTerminate = 4,    // end the thread
    };

    // What the last file-transfer announcement said.
    struct FileAnnouncement
    {
        QString thePath;
        qint64 theSize = 0;
        int theNFile = 0;
        int theNFiles = 0;
    };

    // isServer selects the response path (ServerSocket or ClientSocket) and how a received file
    // is finished; an empty password means payloads are only compressed.
    EVKDispatchThread(bool isServer, const EVKNODE& node, const QString& peerAddress, const QString& password);
    ~EVKDispatchThread() override;

    // Stores the command to run next; the engine then calls Wake.
    void SetDispatchData(const EVKMessageType& type, const QByteArray& payload, unsigned char sequence);
    // As SetDispatchData, for a command that must fail with this message (a received file that
    // cannot be taken).
    void SetDispatchFailure(const EVKMessageType& type, unsigned char sequence, const QString& message);
    void Wake();
    // The target of the announced transfer; blocks of a file message go to it + "~~~".
    QString GetDispatchFilePath() const;
    FileAnnouncement GetFileAnnouncement() const;
    // The state when the running command is to be abandoned (3) or the thread to end (4), else 0.
    int _TerminationCheck() const;
    // The running command is abandoned at its next check point and sends no response.
    void TerminateCurrentCommand();
    // Ends the thread after its running command and waits for it, at most theTerminateTimeoutSecs;
    // true when it has finished. A command wait of this thread stops meanwhile.
    bool TerminateThread();
    // True on a dispatch thread that is being terminated.
    static bool IsThreadAborting();

    // Whether the thread runs a server's client (true) or a client's server.
    bool IsServer() const { return theIsServer; }
    // The password of the peer's later payloads and files; only the thread's own commands set it.
    void SetPassword(const QString& password);
    // The evk_user id that the peer's login recorded for its session; empty before a login.
    QString LoggedInUserId() const;
    void SetLoggedInUserId(const QString& userId);

    static std::atomic<int> theCommandsReceived;
    static std::atomic<int> theFilesReceived;
    // The bound of TerminateThread: longer than the longest legitimate command.
    static int theTerminateTimeoutSecs;

signals:
    void sigResponse(QStringList response, bool error);

protected:
    void run() override;

private:
    struct Command
    {
        EVKMessageType theType = EVKMessageType(-1);
        QByteArray thePayload;
        unsigned char theSequence = 0;
        QString theFailure;
    };

    // Waits for the next command; false with endState 3 (nothing to run) or 4 (end).
    bool TakeCommand(Command& command, int& endState);
    // 0 to respond, 3 abandoned, 4 end.
    int RunCommand(const Command& command, std::vector<QString>& response, bool& error);
    void RunOrdinaryCommand(const Command& command, std::vector<QString>& response);
    void FinishFileTransfer(std::vector<QString>& response);
    void FinishServerFile(const QString& target);
    void MoveServerFile(const QString& target);
    void FinishClientFile(const QString& target);
    void RecordAnnouncement(const EVKParsedArgs& request, const std::vector<QString>& response);
    void ClearAnnouncement();
    void SendResponse(std::vector<QString>& response, bool error, unsigned char sequence);
    void ErrorResponse(const EVKError& error, std::vector<QString>& response);
    // The wire form of an ordinary command, inflated into theWire.
    QByteArray OpenPayload(const Command& command);
    // Only compressed, not encrypted: logins, and every command of a peer without a password.
    bool Compressed(const Command& command) const;
    // The command's part of the process's inflate budget, waited for; throws "Damaged message"
    // for a payload that claims too much and "Too many large messages at once" when the share
    // does not come. No share for an encrypted payload.
    InflateBudget::Share TakeInflateShare(const Command& command);

    // The buffer a message is inflated into, kept from message to message of this thread (its
    // own member: the thread's commands only) while it is small: a flood of event messages
    // then inflates into the same pages instead of fresh ones each time.
    QByteArray theWire;
    mutable QMutex theDataMutex;
    QWaitCondition theDataCondition;
    QByteArray theDispatchData;
    const EVKNODE theNode;
    const bool theIsServer;
    EVKMessageType theMessageType;
    QString theDispatchFilePath;
    qint64 theFileSize = 0;
    QString theFileId;
    bool theReadOnly = false;
    int theState = eDispatchCreated;
    bool theWakeTaken = false;
    // A command was handed over and not yet taken; an abandoned one is never run twice.
    bool theCommandPending = false;
    // Commands handed over so far, and how many of them an abort has abandoned.
    quint64 theHandedOver = 0;
    quint64 theAbandonedUpTo = 0;
    int theNFile = 0;
    int theNFiles = 0;
    const QString thePeerAddress;
    unsigned char theSequence = 0;
    QString thePassword;
    QString theDispatchFailure;
    QString theLoggedInUserId;

    // The threads whose command waits stop. Never destroyed: a thread let go by TerminateThread
    // may still end, and leave this set, while the process runs its exit.
    static std::set<Qt::HANDLE>& AbortingThreads();
    static QMutex theAbortingThreadsMutex;
    Qt::HANDLE theThreadId = nullptr;
};
