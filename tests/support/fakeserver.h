#pragma once

// A stand-in driver in a process of its own (vornfakeserver): a framework server on a loopback
// address and port of the test's choosing that records the API operations it receives and
// answers them as scripted.
//
//   FakeServer remote;
//   remote.start(QHostAddress("127.0.0.2"), daemon.port());
//   remote.answer("diagnostics", {"vid=../x", "pid=0001", "report:0=line"});
//   ... requests ...
//   remote.waitForRequest("posted")

#include "testprocess.h"

#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class FakeServer
{
public:
    FakeServer();
    ~FakeServer();

    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    // Starts it and waits until it listens.
    bool start(const QHostAddress& address, quint16 port, int timeoutMs = 15000);
    // The reply items of the verb from now on: it returns once the server has taken them, so a
    // request sent next gets them; false when it did not say so in time.
    bool answer(const QString& mode, const QStringList& items, int timeoutMs = 10000);
    // The items of the operations received so far, each in order.
    QList<QStringList> requests();
    // The items of the first operation of the verb received (waiting up to the time); empty when
    // none came.
    QStringList waitForRequest(const QString& mode, int timeoutMs = 10000);

private:
    void ReadOutput(int timeoutMs);

    QTemporaryDir theRoot;
    TestProcess theProcess;
    QByteArray thePending;
    QList<QStringList> theRequests;
    QStringList theAnswered; // the verbs acknowledged, in order
    bool theListening = false;
};
