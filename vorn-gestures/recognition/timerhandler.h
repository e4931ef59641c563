#pragma once

// One of the two timers of the Qt platform. The handler lives in the application's thread, so
// its callbacks run there; each timer lives and runs in that thread too, whichever thread starts
// or stops it (by queued calls from any other), and is deleted by its event loop.

#include <QMutex>
#include <QObject>

class HXPlatformSpecificQt;
class QTimer;

class TimerHandler : public QObject
{
    Q_OBJECT
public:
    enum Role { Press, Tap };

    TimerHandler(HXPlatformSpecificQt* owner, Role role);
    ~TimerHandler() override;

    // A new one-shot timer of ms (whole milliseconds) in place of the pending one; from any thread.
    void start(double ms);
    // Stops and releases the timer; nothing when there is none.
    void stop();
    // The owner goes: callbacks still queued find no platform and do nothing.
    void detach();

public slots:
    // The timer of the given start expired. A callback queued before its timer was cancelled or
    // replaced is still delivered (the recogniser decides from its state), but it releases only
    // its own timer, never a newer one.
    void PressCallback(quint64 start);
    void TapCallback(quint64 start);

private:
    void releaseTimerLocked();
    HXPlatformSpecificQt* ownerAfterExpiry(quint64 start, bool release);

    QMutex theMutex; // guards the members below; taken inside the platform lock or alone
    QTimer* theTimer = nullptr;
    quint64 theStarts = 0; // counts the starts, to tell a callback whose timer it was
    HXPlatformSpecificQt* theOwner;
    const Role theRole;
};
