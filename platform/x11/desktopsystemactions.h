#pragma once

#include "platform/systemactions.h"
#include "platform/x11/desktopcounterparts.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <memory>

class XTestConnection;

// The system actions as the running desktop does them (DesktopCounterparts): its bound keys
// pressed through XTest on the X display, KWin's shortcuts invoked over the session bus
// (org.kde.kglobalaccel, invokeShortcut), the desktop shown through the window manager. The
// desktop is found once, at construction, on a thread of its own. The switcher's modifier keys
// stay down from perform(Switcher) to releaseSwitcher, at most kSwitcherHoldLimitMs. Thread-safe.
class DesktopSystemActions : public SystemActions
{
public:
    // The X display (empty: $DISPLAY) and the session bus (empty: the session's own).
    explicit DesktopSystemActions(const QByteArray& display = QByteArray(), const QString& busAddress = QString());
    ~DesktopSystemActions() override;

    QString unavailableReason(Action action) override;
    void whenKnown(QObject* context, std::function<void()> callback) override;
    bool perform(Action action) override;
    void releaseSwitcher() override;

    // How long perform waits for the desktop to be known.
    static constexpr int kKnownWaitMs = 5000;
    static constexpr int kSwitcherHoldLimitMs = 5000;

private:
    void probe();
    // The counterpart once the desktop is known; waits at most kKnownWaitMs.
    DesktopCounterparts::Counterpart counterpart(Action action, bool wait);
    bool pressChord(const KeyChord& chord, bool holdModifiers);
    bool invokeKwin(const QString& shortcut);
    void releaseHeld(XTestConnection& x);
    XTestConnection* connection();

    const QByteArray theDisplay;
    QString theBusName; // of a bus connected by address; empty for the session's own
    QDBusConnection theBus;
    QThread theThread;
    std::unique_ptr<QObject> theAgent; // lives on theThread: the probe and the switcher's time limit

    QMutex theMutex;
    QWaitCondition theKnownCondition;
    bool theKnown = false;
    DesktopCounterparts theCounterparts;
    QList<QPair<QPointer<QObject>, std::function<void()>>> theWaiting;

    QMutex theKeysMutex;
    std::unique_ptr<XTestConnection> theConnection;
    bool theConnectTried = false;
    QList<quint8> theHeldModifiers;
    int theHoldGeneration = 0;
};
