#include "vorn-tuio/eventtapthreads.h"

#include "vorn-tuio/accessibility/accessibilitytrust.h"
#include "appkit/cursorhiding/cursorhiding.h"
#include "vorn-tuio/eventfilteringproxy.h"
#include "vorn-tuio/keylayout.h"
#include "appkit/cursorhiding/mousetrackinghelper.h"
#include "appkit/cursorhiding/releasedthread.h"
#include "vorn-tuio/tuiosystem.h"

#include "platform/eventtaps.h"
#include "platform/quartzeventtap.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <QtDebug>

#include <atomic>
#include <memory>

namespace vorntuio {

namespace {

constexpr int kStopWaitMs = 1000;
constexpr int kSliceMs = 100;

// --- mouse tracking ---------------------------------------------------------------------------

// The TUIO server's thread control over the shared taps and timers: one attempt at the taps,
// then a new one every 0.5 s until one succeeds and never again; the stop reaches the run loop
// as a call performed on the thread.
class TuioMouseTrackingHelper : public MouseTrackingHelper
{
    Q_OBJECT
public:
    void runThread() override
    {
        if (!createEventTaps())
            keepTryingToCreateEventTapUntilSuccess();
        QEventLoop loop;
        loop.exec();
        theRetryTimer.reset();
        finishThread();
    }

    void requestStop() override { QMetaObject::invokeMethod(this, "stopRunLoop", Qt::QueuedConnection); }

    Q_INVOKABLE void stopRunLoop() { QThread::currentThread()->exit(); }

private:
    void keepTryingToCreateEventTapUntilSuccess()
    {
        theRetryTimer = std::make_unique<QTimer>();
        theRetryTimer->setInterval(cursorHidingTiming().retryMs.load());
        connect(theRetryTimer.get(), &QTimer::timeout, this, [this] {
            if (createEventTaps())
                theRetryTimer->stop();
        });
        theRetryTimer->start();
    }

    std::unique_ptr<QTimer> theRetryTimer;
};

// --- keyboard tap -----------------------------------------------------------------------------

struct KeyState
{
    QMutex mutex; // the key-tap mutex
    std::unique_ptr<EventTaps::Tap> tap;
    QThread* tapOwner = nullptr; // the tap thread that made the tap
    QPointer<EventFilteringProxy> receiverProxy;
    quint64 receiverGeneration = 0;
    QSet<QString> keystrokes;
    bool intercepting = false;
    class KeyboardTapThread* thread = nullptr;
};

KeyState& keys()
{
    static KeyState theState;
    return theState;
}

EventTaps::Verdict keyboardEventTapCallback(const QuartzEvent& event)
{
    if (event.type == QuartzEvent::TapDisabledByUserInput)
        return EventTaps::PassOn;
    if (event.type == QuartzEvent::TapDisabledByTimeout) {
        QMutexLocker lock(&keys().mutex);
        if (keys().tap)
            keys().tap->setEnabled(true);
        return EventTaps::PassOn;
    }
    const long keyCode = long(event.integerField(QuartzEvent::KeyboardEventKeycode));
    const Qt::KeyboardModifiers modifiers = qtModifiersFromCGEventFlags(event.flags);
    {
        QMutexLocker lock(&keys().mutex);
        if (!keys().keystrokes.isEmpty()
            && !keys().keystrokes.contains(shortcutTextForKeyCode(quint16(keyCode), modifiers)))
            return EventTaps::PassOn;
    }
    if (event.type != MacEventType::KeyDown)
        return EventTaps::Drop;
    QMetaObject::invokeMethod(staticEventFilteringProxy(), "keystrokeEvent", Qt::QueuedConnection,
                              Q_ARG(long, keyCode), Q_ARG(Qt::KeyboardModifiers, modifiers));
    return EventTaps::Drop;
}

bool createKeyboardEventTap()
{
    KeyState& state = keys();
    {
        QMutexLocker lock(&state.mutex);
        if (state.tap)
            return true;
    }
    // Made without the lock, which is never held while the system is asked.
    std::unique_ptr<EventTaps::Tap> tap = EventTaps::instance().createTap(
        QuartzEventTap::maskBit(MacEventType::KeyDown) | QuartzEventTap::maskBit(MacEventType::KeyUp),
        EventTaps::ActiveFilter, keyboardEventTapCallback);
    if (!tap) {
        qWarning() << "Error: failed to create the keyboard event tap.";
        return false;
    }
    QMutexLocker lock(&state.mutex);
    if (state.tap)
        return true; // another thread's, made meanwhile
    tap->setEnabled(state.intercepting);
    state.tap = std::move(tap);
    state.tapOwner = QThread::currentThread();
    return true;
}

// The start-up report, shared with the starter, who may have stopped waiting long before.
struct StartReport
{
    QMutex mutex;
    QWaitCondition condition;
    bool reported = false;
    bool initialized = false;
};

class KeyboardTapThread : public ReleasedThread
{
public:
    explicit KeyboardTapThread(std::shared_ptr<StartReport> report) : theReport(std::move(report)) {}

    void run() override
    {
        const bool initialized = createKeyboardEventTap();
        {
            QMutexLocker lock(&theReport->mutex);
            theReport->initialized = initialized;
            theReport->reported = true;
            theReport->condition.wakeAll();
        }
        theReport.reset();
        QEventLoop loop;
        while (!isInterruptionRequested()) {
            QTimer::singleShot(kSliceMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Only its own: a thread that outlived its stop must not take a newer thread's tap.
        QMutexLocker lock(&keys().mutex);
        if (keys().tapOwner == this) {
            keys().tap.reset();
            keys().tapOwner = nullptr;
        }
    }

private:
    std::shared_ptr<StartReport> theReport;
};

// Before 10.14 the TUIO app hides the cursor without Accessibility.
bool tuioCursorHidingTrust()
{
    return getOSXMinorVersionNumber() < 14 || isAccessibilityEnabled();
}

} // namespace

bool startMouseTrackingThread()
{
    setCursorHidingTrust(&tuioCursorHidingTrust);
    cursorHidingAllowed(true); // its note only: the thread retries until Accessibility comes
    startMouseTrackingHelperThread(std::make_unique<TuioMouseTrackingHelper>());
    return true;
}

bool startMouseTrackingThread(MouseEventFilter filter)
{
    setMouseEventFilter(std::move(filter));
    return startMouseTrackingThread();
}

void stopMouseTrackingThread()
{
    stopMouseTrackingHelperThread();
}

bool initializeKeystrokeTap()
{
    qRegisterMetaType<Qt::KeyboardModifier>("Qt::KeyboardModifier");
    qRegisterMetaType<Qt::KeyboardModifiers>("Qt::KeyboardModifiers");
    return startKeyboardEventTapThread();
}

void deinitializeKeystrokeTap()
{
    stopKeyboardEventTapThread();
}

bool startKeyboardEventTapThread()
{
    if (keys().thread) {
        qWarning() << "Tried to create event filtering thread when it already exists!";
        return false;
    }
    staticEventFilteringProxy();
    auto report = std::make_shared<StartReport>();
    auto* thread = new KeyboardTapThread(report);
    keys().thread = thread;
    QMutexLocker lock(&report->mutex);
    thread->start();
    QElapsedTimer waited;
    waited.start();
    while (!report->reported && waited.elapsed() < kStopWaitMs)
        report->condition.wait(&report->mutex, kStopWaitMs - waited.elapsed());
    if (!report->reported) {
        qWarning() << "Error: event filtering thread failed to indicate success or failure";
        return false;
    }
    return report->initialized;
}

void stopKeyboardEventTapThread()
{
    KeyboardTapThread* thread = nullptr;
    std::swap(thread, keys().thread);
    if (!thread)
        return;
    thread->requestInterruption();
    if (!thread->release(kStopWaitMs))
        qWarning() << "Warning: event tap thread did not stop on its own";
}

void beginInterceptingKeystrokes(QObject* receiver, const char* member, const QSet<QString>& keystrokes)
{
    KeyState& state = keys();
    QMutexLocker lock(&state.mutex);
    if (state.receiverProxy)
        state.receiverProxy->deleteLater();
    auto* proxy = new EventFilteringProxy;
    proxy->moveToThread(receiver->thread());
    state.receiverProxy = proxy;
    QObject::connect(staticEventFilteringProxy(), &EventFilteringProxy::keystrokeEvent, proxy,
                     &EventFilteringProxy::keystrokeEvent);
    QObject::connect(proxy, SIGNAL(keystrokeEvent(long, Qt::KeyboardModifiers)), receiver, member);
    // An earlier receiver's end does not end a later receiver's interception.
    const quint64 generation = ++state.receiverGeneration;
    QObject::connect(receiver, &QObject::destroyed, staticEventFilteringProxy(), [generation] {
        bool current;
        {
            QMutexLocker currentLock(&keys().mutex);
            current = keys().receiverGeneration == generation;
        }
        if (current)
            finishInterceptingKeystrokes();
    });
    state.keystrokes = keystrokes;
    state.intercepting = true;
    if (state.tap)
        state.tap->setEnabled(true);
}

void finishInterceptingKeystrokes()
{
    KeyState& state = keys();
    QMutexLocker lock(&state.mutex);
    state.intercepting = false;
    if (state.receiverProxy)
        state.receiverProxy->deleteLater();
    state.receiverProxy = nullptr;
    if (state.tap)
        state.tap->setEnabled(false);
}

EventFilteringProxy* staticEventFilteringProxy()
{
    // Made in the main thread at the first use there (the start of the tap thread).
    static EventFilteringProxy* proxy = [] {
        auto* made = new EventFilteringProxy;
        if (QCoreApplication::instance())
            made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    return proxy;
}

bool isKeyboardEventTapCreated()
{
    QMutexLocker lock(&keys().mutex);
    return keys().tap != nullptr;
}

} // namespace vorntuio

#include "eventtapthreads.moc"
