#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QString>

// The session's accessibility switch: org.a11y.Bus's org.a11y.Status IsEnabled on the session
// bus (QtDBus), which toolkits read to decide whether to expose their controls. An answer holds
// for recheckMs, so asking before every touch stays cheap; every call waits at most timeoutMs.
// Thread-safe.
class AccessibilityBus
{
public:
    enum State { Absent, Off, On };

    State state();
    // Switches it on; false with the bus's reason.
    bool enable(QString* error);

    int timeoutMs = 500;
    int recheckMs = 1000;

private:
    State read();

    QMutex theMutex;
    State theState = Absent;
    QElapsedTimer theLastRead;
};
