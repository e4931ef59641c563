#include "platform/x11/desktopsystemactions.h"

#include "platform/desktopactions.h"
#include "platform/x11/desktopprobe.h"
#include "platform/x11/kwinshortcut.h"
#include "platform/x11/xtestconnection.h"

#include <QDBusMessage>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>

namespace {
Q_LOGGING_CATEGORY(lcSystemActions, "vorn.platform.systemactions", QtWarningMsg)

QDBusConnection busAt(const QString& address, const QString& name)
{
    return address.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection::connectToBus(address, name);
}
}

DesktopSystemActions::DesktopSystemActions(const QByteArray& display, const QString& busAddress)
    : theDisplay(display)
    , theBusName(busAddress.isEmpty() ? QString()
                                      : QStringLiteral("vorn-systemactions-%1").arg(quintptr(this), 0, 16))
    , theBus(busAt(busAddress, theBusName))
    , theAgent(std::make_unique<QObject>())
{
    theThread.setObjectName(QStringLiteral("desktop probe"));
    theAgent->moveToThread(&theThread);
    theThread.start();
    QMetaObject::invokeMethod(theAgent.get(), [this] { probe(); }, Qt::QueuedConnection);
}

DesktopSystemActions::~DesktopSystemActions()
{
    theThread.quit();
    theThread.wait();
    {
        QMutexLocker lock(&theKeysMutex);
        if (theConnection && theConnection->alive())
            releaseHeld(*theConnection);
    }
    if (!theBusName.isEmpty())
        QDBusConnection::disconnectFromBus(theBusName);
}

void DesktopSystemActions::probe()
{
    const DesktopCounterparts found(DesktopProbe(theBus, theDisplay).probe());
    QList<QPair<QPointer<QObject>, std::function<void()>>> waiting;
    {
        QMutexLocker lock(&theMutex);
        theCounterparts = found;
        theKnown = true;
        waiting.swap(theWaiting);
        theKnownCondition.wakeAll();
    }
    for (const auto& entry : waiting) {
        if (entry.first)
            QMetaObject::invokeMethod(entry.first, entry.second, Qt::QueuedConnection);
    }
}

DesktopCounterparts::Counterpart DesktopSystemActions::counterpart(Action action, bool wait)
{
    QMutexLocker lock(&theMutex);
    if (wait && !theKnown)
        theKnownCondition.wait(&theMutex, kKnownWaitMs);
    return theCounterparts.of(action);
}

QString DesktopSystemActions::unavailableReason(Action action)
{
    return counterpart(action, false).reason;
}

void DesktopSystemActions::whenKnown(QObject* context, std::function<void()> callback)
{
    QMutexLocker lock(&theMutex);
    if (theKnown)
        QMetaObject::invokeMethod(context, std::move(callback), Qt::QueuedConnection);
    else
        theWaiting.append({QPointer<QObject>(context), std::move(callback)});
}

bool DesktopSystemActions::perform(Action action)
{
    const DesktopCounterparts::Counterpart how = counterpart(action, true);
    switch (how.kind) {
    case DesktopCounterparts::Counterpart::Chord: return pressChord(how.chord, action == Switcher);
    case DesktopCounterparts::Counterpart::KwinShortcut: return invokeKwin(how.shortcut);
    case DesktopCounterparts::Counterpart::ShowingDesktop: return DesktopActions::instance().toggleShowingDesktop();
    case DesktopCounterparts::Counterpart::None: break;
    }
    qCDebug(lcSystemActions, "action %d: %s", int(action), qPrintable(how.reason));
    return false;
}

XTestConnection* DesktopSystemActions::connection()
{
    if (!theConnectTried) {
        theConnectTried = true;
        QString reason;
        theConnection = XTestConnection::open(theDisplay, &reason);
        if (!theConnection)
            qCWarning(lcSystemActions, "No X server for the desktop's keys: %s", qPrintable(reason));
    }
    if (theConnection && !theConnection->alive())
        return nullptr;
    return theConnection.get();
}

// The modifiers go down, the key is tapped; the modifiers go up again unless they are held for
// the switcher. A switcher already held takes only the key: the next application.
bool DesktopSystemActions::pressChord(const KeyChord& chord, bool holdModifiers)
{
    QMutexLocker lock(&theKeysMutex);
    XTestConnection* x = connection();
    if (!x)
        return false;
    bool ok = true;
    if (theHeldModifiers.isEmpty()) {
        for (quint32 modifier : chord.modifiers) {
            const quint8 code = x->keycode(modifier);
            ok = code != 0 && x->key(code, true);
            if (!ok)
                break;
            theHeldModifiers.append(code);
        }
    }
    quint8 code = ok ? x->keycode(chord.key) : 0;
    const bool spare = ok && code == 0;
    if (spare)
        code = x->bindSpare(chord.key);
    ok = ok && code != 0 && x->key(code, true) && x->key(code, false);
    if (spare && code != 0)
        x->unbind(code);
    if (!ok)
        qCWarning(lcSystemActions, "Could not press %s", qPrintable(chord.text()));
    if (!ok || !holdModifiers) {
        releaseHeld(*x);
        return ok;
    }
    const int generation = ++theHoldGeneration;
    QMetaObject::invokeMethod(
        theAgent.get(),
        [this, generation] {
            QTimer::singleShot(kSwitcherHoldLimitMs, theAgent.get(), [this, generation] {
                QMutexLocker keys(&theKeysMutex);
                if (generation == theHoldGeneration && theConnection && theConnection->alive())
                    releaseHeld(*theConnection);
            });
        },
        Qt::QueuedConnection);
    return true;
}

void DesktopSystemActions::releaseHeld(XTestConnection& x)
{
    while (!theHeldModifiers.isEmpty())
        x.key(theHeldModifiers.takeLast(), false);
}

void DesktopSystemActions::releaseSwitcher()
{
    QMutexLocker lock(&theKeysMutex);
    if (theHeldModifiers.isEmpty())
        return;
    if (XTestConnection* x = connection())
        releaseHeld(*x);
    theHeldModifiers.clear();
}

bool DesktopSystemActions::invokeKwin(const QString& shortcut)
{
    return invokeKwinShortcut(theBus, shortcut);
}
