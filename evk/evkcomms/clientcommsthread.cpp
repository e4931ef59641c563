#include "evk/evkcomms/clientcommsthread.h"

#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/tsanannotations.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

#include <cstdlib>
#include <mutex>

std::map<QString, ClientCommsThread*> ClientCommsThread::theInstances;
int ClientCommsThread::theStopWaitMs = 5000;

namespace {
void terminateAtExit()
{
    ClientCommsThread::TerminateAll();
}

// A program that ends without closing its connections: they are stopped by an exit handler. Exit
// handlers run in reverse order, so the network layer's statics are made first (by one connection
// attempt here) and outlive the handler that stops the threads using them.
void stopAtExit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QTcpSocket warm;
        warm.connectToHost(QHostAddress(QHostAddress::LocalHost), 0);
        warm.abort();
        std::atexit(terminateAtExit);
    });
}
}

bool ClientCommsInit(unsigned, const QString& target)
{
    EVKLog(EVKLog::Trc) << "ClientCommsInit()";
    if (ClientCommsThread::Instance(target)) {
        EVKLog(EVKLog::Always) << "CommsInit - failed, already called for " << target;
        return false;
    }
    stopAtExit();
    new ClientCommsThread(target); // deleted by TerminateAll
    return true;
}

void ClientCommsTerminate()
{
    EVKLog(EVKLog::Trc) << "ClientCommsTerminate()";
    ClientCommsThread::TerminateAll();
}

ClientCommsThread::ClientCommsThread(const QString& target)
    : theSocket(nullptr)
    , theReady(false)
    , theServer(target)
{
    theInstances[target] = this;
    // The thread's own slots run on it; the socket is made there as soon as it starts.
    moveToThread(this);
    connect(this, &QThread::started, this, &ClientCommsThread::OnStarted, Qt::DirectConnection);
    start(QThread::TimeCriticalPriority);
    // The default socket must exist when ClientCommsInit returns. The caller's events are not
    // processed meanwhile: they belong to the program's own event loop.
    if (!target.isEmpty())
        return;
    QMutexLocker lock(&theReadyMutex);
    while (!theReady)
        theReadyCondition.wait(&theReadyMutex);
}

ClientCommsThread::~ClientCommsThread()
{
    theInstances.erase(theServer);
}

ClientCommsThread* ClientCommsThread::Instance(const QString& aServer)
{
    const auto found = theInstances.find(aServer);
    return found == theInstances.end() ? nullptr : found->second;
}

void ClientCommsThread::TerminateAll()
{
    while (!theInstances.empty()) {
        ClientCommsThread* thread = theInstances.begin()->second;
        thread->quit();
        const bool ended = thread != QThread::currentThread() && thread->wait(theStopWaitMs);
        if (!ended) {
            EVKLog(EVKLog::Err) << "ClientCommsThread " << thread->theServer << " did not end; left running";
            theInstances.erase(theInstances.begin());
            continue;
        }
        EVK_HAPPENS_AFTER(thread);
        delete thread;
    }
}

void ClientCommsThread::run()
{
    exec();
    if (theSocket) {
        theSocket->DeleteTimers();
        delete theSocket;
        theSocket = nullptr;
    }
    EVK_HAPPENS_BEFORE(this);
}

void ClientCommsThread::OnStarted()
{
    theSocket = new ClientSocket(theServer);
    // Started from the thread's event loop, where its timers and reconnections run.
    connect(this, &ClientCommsThread::sigReady, theSocket, &ClientSocket::OnOwningThreadReady, Qt::QueuedConnection);
    emit sigReady();
    QMutexLocker lock(&theReadyMutex);
    theReady = true;
    theReadyCondition.wakeAll();
}

void ClientCommsThread::OnQuit()
{
    quit();
}
