#include "platform/x11/eventtaps.h"

#include "platform/platformservice.h"
#include "platform/x11/keyboardgrab.h"
#include "platform/x11/rawinputlistener.h"

#include <QList>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <atomic>

namespace {
Q_LOGGING_CATEGORY(tapsLog, "vorn.platform.eventtaps", QtWarningMsg)
}

struct EventTaps::State
{
    explicit State(const QByteArray& display)
        : displayName(display)
        , keyboard(display)
    {
    }

    const QByteArray displayName;
    QMutex mutex;
    std::unique_ptr<RawInputListener> listener;
    QList<RawTap*> taps;
    bool failureLogged = false;
    KeyboardGrab keyboard;
};

// A tap lives in the thread that made it: the listener's thread queues each event to it.
class EventTaps::RawTap : public QObject, public EventTaps::Tap, public RawInputListener::Sink
{
public:
    RawTap(EventTaps* owner, quint64 mask, Callback callback)
        : theOwner(owner)
        , theMask(mask)
        , theCallback(std::move(callback))
    {
    }
    ~RawTap() override { theOwner->forget(this); }

    void setEnabled(bool enabled) override
    {
        theEnabled.store(enabled);
        if (enabled)
            theOwner->listen();
    }
    bool isEnabled() const override { return theEnabled.load(); }
    quint64 typeMask() const override { return theMask; }

    void deliver(const QuartzEvent& event) override
    {
        // Queued with the tap as context: a tap destroyed before its turn gets nothing, and one
        // disabled meanwhile misses it.
        QMetaObject::invokeMethod(
            this,
            [this, event] {
                if (theEnabled.load())
                    theCallback(event);
            },
            Qt::QueuedConnection);
    }

private:
    EventTaps* const theOwner;
    const quint64 theMask;
    const Callback theCallback;
    std::atomic<bool> theEnabled{true};
};

EventTaps::EventTaps(const QByteArray& display)
    : theState(std::make_unique<State>(display))
{
}

EventTaps::~EventTaps() = default;

// Starts the listener when none runs (or its server went away) and gives it every tap.
void EventTaps::listen()
{
    std::unique_ptr<RawInputListener> gone;
    QMutexLocker lock(&theState->mutex);
    if (theState->listener && theState->listener->alive())
        return;
    gone = std::move(theState->listener);
    auto listener = std::make_unique<RawInputListener>(theState->displayName);
    QString reason;
    if (!listener->start(&reason)) {
        if (!theState->failureLogged)
            qCWarning(tapsLog, "No event taps: %s", qPrintable(reason));
        theState->failureLogged = true;
        return;
    }
    theState->failureLogged = false;
    for (RawTap* tap : qAsConst(theState->taps))
        listener->add(tap);
    theState->listener = std::move(listener);
}

void EventTaps::forget(RawTap* tap)
{
    std::unique_ptr<RawInputListener> last;
    {
        QMutexLocker lock(&theState->mutex);
        theState->taps.removeAll(tap);
        if (theState->listener)
            theState->listener->remove(tap);
        // The last tap ends the listening thread; joined outside the lock.
        if (theState->taps.isEmpty())
            last = std::move(theState->listener);
    }
}

std::unique_ptr<EventTaps::Tap> EventTaps::createTap(quint64 typeMask, Option option, Callback callback)
{
    if (option == ActiveFilter) {
        qCDebug(tapsLog) << "filtering tap for mask" << Qt::hex << typeMask << "refused: X lets no client drop another's events";
        return nullptr;
    }
    listen();
    auto tap = std::make_unique<RawTap>(this, typeMask, std::move(callback));
    QMutexLocker lock(&theState->mutex);
    if (!theState->listener)
        return nullptr; // no X server with XInput 2.2: logged by listen()
    theState->taps.append(tap.get());
    theState->listener->add(tap.get());
    return tap;
}

bool EventTaps::grabKeyboard(QString* reason)
{
    return theState->keyboard.grab(reason);
}

void EventTaps::releaseKeyboard()
{
    theState->keyboard.release();
}

EventTaps& EventTaps::instance()
{
    return PlatformService<EventTaps>::get();
}

void EventTaps::setInstance(EventTaps* fake)
{
    PlatformService<EventTaps>::set(fake);
}
