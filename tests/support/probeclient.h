#pragma once

// One API client of the daemon, in a process of its own (the vornprobeclient program), so that
// every client is a node of its own. Requests are message-6145 calls; records the daemon pushes
// (message 5120) are collected as they arrive.

#include "api/include/vornpointerevent.h"
#include "userprocess.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class ProbeClient
{
public:
    struct Reply
    {
        bool ok = false;
        QString error;
        // The named scalars present, and every vector as its elements in order.
        QMap<QString, QString> scalars;
        QMap<QString, QStringList> vectors;

        QString scalar(const QString& name) const { return scalars.value(name); }
        QStringList vector(const QString& name) const { return vectors.value(name); }
    };

    // The reply scalars of the verbs, read when present.
    static const QStringList kReplyScalars;

    ProbeClient();
    ~ProbeClient();

    ProbeClient(const ProbeClient&) = delete;
    ProbeClient& operator=(const ProbeClient&) = delete;

    // Starts the client against the port and waits until it is connected; with a uid the client
    // runs as that user.
    bool start(quint16 port, int uid = -1, int timeoutMs = 15000);
    // Ends the client (closes its input, then kills it after a wait).
    void stop();
    // The client's process id, the first half of its node.
    qint64 processId() const { return theProcess.processId(); }

    // One request: "mode=<mode>" followed by the items ("name=value").
    Reply call(const QString& mode, const QStringList& items = QStringList(), int timeoutMs = 15000);
    // registerevent for the mask, with this client's callback and context names.
    bool registerEvents(quint64 mask, const QString& handle = QStringLiteral("1"), const QString& context = QStringLiteral("0"));

    // The records received so far, in order.
    QList<_PointerEvent> records();
    // How many have come so far (no copy of them).
    int recordCount();
    // Waits until count records have come in all; false on time-out.
    bool waitForRecords(int count, int timeoutMs);
    // Waits until a record matching the test has arrived after the first `from` records; its
    // index, -1 on time-out.
    int waitForRecord(const std::function<bool(const _PointerEvent&)>& test, int timeoutMs = 2000, int from = 0);
    static bool isConfiguration(const _PointerEvent& event, int subKind);

private:
    void readOutput(int timeoutMs);
    void appendRecord(const QByteArray& base64);

    UserProcess theProcess;
    QTemporaryDir theRoot;
    QByteArray thePending;
    QList<_PointerEvent> theRecords;
    QList<QStringList> theReplies;
    bool theReady = false;
};
