#pragma once

// The thread of one client connection: it creates the target's ClientSocket, moves it onto itself
// and runs the event loop in which the socket connects, reads, sends and reconnects. The empty
// target name is the default server.

#include <QString>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <map>

class ClientSocket;

class ClientCommsThread : public QThread
{
    Q_OBJECT
public:
    // Registers and starts the thread; for the empty target it returns only once the socket exists.
    explicit ClientCommsThread(const QString& target);
    ~ClientCommsThread() override;

    // The target's thread, or null; creates none.
    Q_INVOKABLE static ClientCommsThread* Instance(const QString& aServer);
    // Stops every thread (its socket is deleted first) and deletes it, in target-name order.
    Q_INVOKABLE static void TerminateAll();

    ClientSocket* theSocket;
    bool theReady; // under theReadyMutex
    const QString theServer;

signals:
    void sigReady();
    void sigTerminate();

public slots:
    void OnStarted();
    void OnTerminate();
    void OnQuit();

private:
    QMutex theReadyMutex;
    QWaitCondition theReadyCondition;
    // Used only from the thread that opens and closes targets.
    static std::map<QString, ClientCommsThread*> theInstances;
};

// Opens a connection thread for the target; false (logged) when it has one already. The port plays
// no part: the socket takes it from its settings. Must run on a thread that processes events.
bool ClientCommsInit(unsigned port, const QString& target);
// Ends every connection thread.
void ClientCommsTerminate();
