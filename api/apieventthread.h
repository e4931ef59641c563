#pragma once

// The library's event thread and its callback table. Records pushed by the daemon (through the
// sink) and the library's own connection records are matched against the table and handed to
// the callbacks, one record at a time, on this thread. The table lives from library load, so
// configuration callbacks can be registered before HXApiOpen; its lock is never held while a
// callback runs. Each connected record starts a re-registration of the whole table.

#include "api/include/vornapi.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>

#include <memory>
#include <vector>

class APIEventSink;
class APIReconnectThread;

class APIEventThread : public QThread
{
    Q_OBJECT
public:
    struct Row
    {
        unsigned char device; // 0: every device
        unsigned long context;
        unsigned long types;
        HXApiCallback function;
    };

    // The table: any thread, open or closed.
    static void RegisterEvent(unsigned char handle, unsigned long context, unsigned long types, HXApiCallback callback);
    static void UnregisterEvent(HXApiCallback callback);
    static void UnregisterEvent(unsigned long context);
    static std::vector<Row> Rows();
    // The callback's address in decimal: its name toward the daemon.
    static QString HandleText(HXApiCallback callback);

    // Makes and starts the event thread of this open (the stopped one of an earlier open goes)
    // and makes it the watcher of the local target's connection. The thread runs its own event
    // loop: delivery needs none of the host's.
    static void Create();
    // Ends the thread's loop and waits up to theStopWaitMs for it and its re-registrations. A
    // thread still in a callback then is left to end by itself; the next Create waits for it.
    static void Stop();

    static APIEventThread* theInstance;
    static int theStopWaitMs;

signals:
    void sigTerminate();

public slots:
    void OnConnectStateChange(bool connected);
    void OnQuit();
    void OnReceivedEvent(const QByteArray& bytes);

protected:
    void run() override;

private slots:
    void OnReconnectFinished();

private:
    APIEventThread();
    ~APIEventThread() override;

    void Deliver(const char* bytes);
    void WaitForReconnects();

    static std::vector<Row>& Table();
    // Constant-initialised: registrations may come before any other code of the library ran.
    static QBasicMutex theMutex;

    std::unique_ptr<APIEventSink> theSink;
    // Event thread only.
    std::vector<APIReconnectThread*> theReconnects;
};
