#pragma once

// One thread per target (the empty name: the local daemon) that sends queued operations as
// batches: whatever accumulated while the previous batch was in flight goes out as the next
// "posted" request, in queue order. Posting never waits for the daemon. Each thread runs its
// own event loop at time-critical priority.

#include <QMutex>
#include <QString>
#include <QThread>

#include <map>
#include <vector>

class APIPostThread : public QThread
{
    Q_OBJECT
public:
    ~APIPostThread() override;

    // The target's thread, made and started on first use.
    static APIPostThread* Instance(const QString& target);
    // Queues one operation (its items joined with 0x05); with processEvents the calling thread
    // then handles its pending events for at most 1 ms.
    void Post(const std::vector<QString>& args, bool processEvents);
    // The same with the items already joined.
    void PostEntry(const QString& entry, bool processEvents);
    // Stops every thread after it has sent its queue, waiting up to theFinishWaitMs for each. A
    // thread still in a request then is kept until it has ended, never deleted while it runs.
    // Once the application object has gone nothing can be sent: the threads just stop.
    static void Finish();

    static int theFinishWaitMs;

signals:
    void sigTerminate();
    void sigPosted();

public slots:
    void OnQuit();
    void OnPosted();

private:
    explicit APIPostThread(const QString& target);

    const QString theTarget;
    // Under theMutex.
    std::vector<QString> theQueue;
    bool theQuitPending = false;

    static std::map<QString, APIPostThread*> theInstances;
    static std::vector<APIPostThread*> theStragglers;
    static QMutex theMutex;
};
