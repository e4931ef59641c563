#pragma once

#include <QObject>

// The event-posting thread's worker: its slots run the two loops when their timers tick and start
// the timers when new work is queued.
class EventPostingThreadWorker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    // Starts each idle timer and runs its loop once at once.
    void receivedNewEvent();
    void eventLoopCallback();
    void mouseEventLoopCallback();
    void proximityUpCallback();
};
