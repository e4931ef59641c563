#include "platform/x11/x11eventtaps.h"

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

// Shared with the taps, which hold it weakly: a tap that outlives the service finds it gone, or
// closed, and touches nothing of it.
struct X11EventTaps::State
{
    explicit State(const QByteArray& display)
        : displayName(display)
        , keyboard(display)
    {
    }

    void listen();
    void forget(RawTap* tap);
    void close();

    const QByteArray displayName;
    QMutex mutex;
    std::unique_ptr<RawInputListener> listener;
    QList<RawTap*> taps;
    bool failureLogged = false;
    bool closed = false;
    KeyboardGrab keyboard;
};

// A tap lives in the thread that made it: the listener's thread queues each event to it.
class X11EventTaps::RawTap : public QObject, public EventTaps::Tap, public RawInputListener::Sink
{
public:
    RawTap(std::weak_ptr<State> state, quint64 mask, Callback callback)
        : theState(std::move(state))
        , theMask(mask)
        , theCallback(std::move(callback))
    {
    }
    ~RawTap() override
    {
        if (const std::shared_ptr<State> state = theState.lock())
            state->forget(this);
    }

    void setEnabled(bool enabled) override
    {
        theEnabled.store(enabled);
        if (!enabled)
            return;
        if (const std::shared_ptr<State> state = theState.lock())
            state->listen();
    }
    bool isEnabled() const override { return theEnabled.load(); }
    quint64 typeMask() const override { return theMask; }

    void deliver(const QuartzEvent& event) override
    {
        // Queued with the tap as context: a tap destroyed before its turn gets nothing, and one
        // disabled or let go by the service meanwhile misses it.
        QMetaObject::invokeMethod(
            this,
            [this, event] {
                if (theEnabled.load() && !theLetGo.load())
                    theCallback(event);
            },
            Qt::QueuedConnection);
    }

    // By the service's end, under its lock.
    void letGo() { theLetGo.store(true); }

private:
    const std::weak_ptr<State> theState;
    const quint64 theMask;
    const Callback theCallback;
    std::atomic<bool> theEnabled{true};
    std::atomic<bool> theLetGo{false};
};

X11EventTaps::X11EventTaps(const QByteArray& display)
    : theState(std::make_shared<State>(display))
{
}

X11EventTaps::~X11EventTaps()
{
    theState->close();
}

// Starts the listener when none runs (or its server went away) and gives it every tap.
void X11EventTaps::State::listen()
{
    std::unique_ptr<RawInputListener> gone;
    QMutexLocker lock(&mutex);
    if (closed || (listener && listener->alive()))
        return;
    gone = std::move(listener);
    auto started = std::make_unique<RawInputListener>(displayName);
    QString reason;
    if (!started->start(&reason)) {
        if (!failureLogged)
            qCWarning(tapsLog, "No event taps: %s", qPrintable(reason));
        failureLogged = true;
        return;
    }
    failureLogged = false;
    for (RawTap* tap : qAsConst(taps))
        started->add(tap);
    listener = std::move(started);
}

void X11EventTaps::State::forget(RawTap* tap)
{
    std::unique_ptr<RawInputListener> last;
    {
        QMutexLocker lock(&mutex);
        taps.removeAll(tap);
        if (listener)
            listener->remove(tap);
        // The last tap ends the listening thread; joined outside the lock.
        if (taps.isEmpty())
            last = std::move(listener);
    }
}

// The service's end, whatever the order of the process's end: the listener calls no tap again and
// stops, and the taps still held elsewhere are let go, to hear nothing more.
void X11EventTaps::State::close()
{
    std::unique_ptr<RawInputListener> last;
    {
        QMutexLocker lock(&mutex);
        closed = true;
        for (RawTap* tap : qAsConst(taps)) {
            if (listener)
                listener->remove(tap);
            tap->letGo();
        }
        taps.clear();
        last = std::move(listener);
    }
}

std::unique_ptr<EventTaps::Tap> X11EventTaps::createTap(quint64 typeMask, Option option, Callback callback)
{
    if (option == ActiveFilter) {
        qCDebug(tapsLog) << "filtering tap for mask" << Qt::hex << typeMask << "refused: X lets no client drop another's events";
        return nullptr;
    }
    theState->listen();
    auto tap = std::make_unique<RawTap>(theState, typeMask, std::move(callback));
    QMutexLocker lock(&theState->mutex);
    if (!theState->listener)
        return nullptr; // no X server with XInput 2.2: logged by listen()
    theState->taps.append(tap.get());
    theState->listener->add(tap.get());
    qCDebug(tapsLog, "listen-only tap made for the types %#llx", static_cast<unsigned long long>(typeMask));
    return tap;
}

bool X11EventTaps::grabKeyboard(QString* reason)
{
    return theState->keyboard.grab(reason);
}

void X11EventTaps::releaseKeyboard()
{
    theState->keyboard.release();
}
