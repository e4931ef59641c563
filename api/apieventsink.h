#pragma once

// The hand-over of pushed records from the framework's dispatch thread to the event thread: one
// instance, made with the event thread, whose signal is queued to it.

#include <QByteArray>
#include <QMutex>
#include <QObject>

class APIEventSink : public QObject
{
    Q_OBJECT
public:
    // Becomes the instance.
    APIEventSink();
    ~APIEventSink() override;

    // Queues whole records for the event thread; nothing while there is no sink.
    static void Emit(const QByteArray& records);

signals:
    void sigReceivedEvent(const QByteArray& bytes);

private:
    static APIEventSink* theInstance;
    static QMutex theMutex;
};
