#pragma once

#include "platform/dbuspropertyreader.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <functional>
#include <memory>

// The session's accessibility switch: org.a11y.Bus's org.a11y.Status IsEnabled on the session
// bus (QtDBus), which toolkits read to decide whether to expose their controls. It is read
// without waiting, on the event loop of the thread that makes the object (the main thread): a
// reading older than recheckMs is asked for again while the last one answers, so asking before
// every touch stays cheap. Only a caller off that thread, before the first answer came, waits for
// it, at most timeoutMs. Thread-safe.
class AccessibilityBus
{
public:
    enum State { Absent, Off, On };

    AccessibilityBus();
    ~AccessibilityBus();

    State state();
    // Switches it on when a fresh reading finds it off, without waiting: done then comes on the
    // object's thread, true once it is on, false with the bus's reason. When it is on already, or
    // there is no bus, done never comes.
    using Done = std::function<void(bool switched, const QString& error)>;
    void switchOn(Done done);

    int timeoutMs = 500;
    int recheckMs = 1000;

private:
    void ask();
    void answered(bool ok, const QVariant& value);
    void setEnabled();

    std::unique_ptr<QObject> theContext; // the thread the answers come on
    std::unique_ptr<DbusPropertyReader> theReader;
    QMutex theMutex;
    QWaitCondition theFirstAnswer;
    State theState = Absent;
    bool theAnswered = false;
    bool theAsked = false;
    QElapsedTimer theLastRead;
    QList<Done> theSwitchOns; // on the object's thread only
};
