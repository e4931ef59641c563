#pragma once

// The thread of one client connection: it creates the target's ClientSocket, moves it onto itself
// and runs the event loop in which the socket connects, reads, sends and reconnects; the socket
// goes on the same thread when the loop ends. The empty target name is the default server.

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
    // Stops every thread (its socket is deleted first) and deletes it, in target-name order. Its
    // loop is ended directly, not by an event: after the application object has gone (a program's
    // exit) no event reaches any thread. A thread that has not ended within theStopWaitMs, or the
    // calling thread itself, is let go, never deleted while it runs.
    Q_INVOKABLE static void TerminateAll();

    static int theStopWaitMs;

    ClientSocket* theSocket;
    bool theReady; // under theReadyMutex
    const QString theServer;

signals:
    void sigReady();

public slots:
    void OnStarted();
    void OnQuit();

protected:
    void run() override;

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
