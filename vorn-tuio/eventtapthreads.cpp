#include "vorn-tuio/eventtapthreads.h"

#include "vorn-tuio/accessibility/accessibilitytrust.h"
#include "vorn-tuio/eventfilteringproxy.h"
#include "vorn-tuio/keylayout.h"
#include "vorn-tuio/releasedthread.h"
#include "vorn-tuio/tuiosystem.h"

#include "platform/cursorcontrol.h"
#include "platform/x11/eventtaps.h"
#include "platform/x11/quartzeventtap.h"

#include <QCoreApplication>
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

constexpr int kRetryMs = 500;
constexpr int kStopWaitMs = 1000;
constexpr int kSliceMs = 100;
constexpr int kKeyCodeField = 9; // the keyboard event's key-code field

// --- mouse tracking ---------------------------------------------------------------------------

struct MouseState
{
    QMutex mutex;
    MouseEventFilter filter;
    class MouseTrackingThread* thread = nullptr;
    std::atomic<bool> movementTracking{false};
    std::atomic<int> postButtonChecks{0};
};

MouseState& mouse()
{
    static MouseState theState;
    return theState;
}

bool filtered(const QuartzEvent& event)
{
    MouseEventFilter filter;
    {
        QMutexLocker lock(&mouse().mutex);
        filter = mouse().filter;
    }
    return filter && filter(event);
}

bool hasFilter()
{
    QMutexLocker lock(&mouse().mutex);
    return bool(mouse().filter);
}

class MouseTrackingThread : public ReleasedThread
{
public:
    std::atomic<bool> tapsCreated{false};

    void run() override
    {
        QObject stopper;
        setStopper(&stopper);
        std::unique_ptr<QTimer> retry;
        if (!createEventTaps()) {
            retry = std::make_unique<QTimer>();
            retry->setInterval(kRetryMs);
            QObject::connect(retry.get(), &QTimer::timeout, retry.get(), [this, &retry] {
                if (createEventTaps())
                    retry->stop();
            });
            retry->start();
        }
        if (!theStopRequested)
            exec();
        setStopper(nullptr);
        retry.reset();
        destroyEventTaps();
    }

    void setMovementTapEnabled(bool on)
    {
        QMutexLocker lock(&theTapMutex);
        if (theMovementTap)
            theMovementTap->setEnabled(on);
    }

    // Asks the run loop to stop and waits; true when the thread ended in time.
    bool stopThreadWithTimeout(double seconds)
    {
        theStopRequested = true;
        {
            QMutexLocker lock(&theStopperMutex);
            if (theStopper)
                QMetaObject::invokeMethod(theStopper, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
        }
        return release(int(seconds * 1000));
    }

private:
    bool createEventTaps()
    {
        destroyEventTaps();
        if (getOSXMinorVersionNumber() >= 14 && !isAccessibilityEnabled())
            return false;
        const quint64 moves = QuartzEventTap::maskBit(MacEventType::MouseMoved)
                              | QuartzEventTap::maskBit(MacEventType::LeftMouseDragged)
                              | QuartzEventTap::maskBit(MacEventType::RightMouseDragged)
                              | QuartzEventTap::maskBit(MacEventType::OtherMouseDragged);
        quint64 buttons = 0;
        for (int type : {MacEventType::LeftMouseDown, MacEventType::LeftMouseUp, MacEventType::RightMouseDown,
                         MacEventType::RightMouseUp, MacEventType::OtherMouseDown, MacEventType::OtherMouseUp})
            buttons |= QuartzEventTap::maskBit(type);
        auto movement = EventTaps::instance().createTap(moves, EventTaps::ListenOnly,
                                                        [this](const QuartzEvent& event) { return onMovement(event); });
        if (!movement) {
            qWarning() << "Warning: CGEventTapCreate failure, returned null for movement event tap. Consequently, the "
                          "'hide cursor during touches' feature will probably not work as expected.";
            return false;
        }
        auto button = EventTaps::instance().createTap(buttons, EventTaps::ListenOnly,
                                                      [this](const QuartzEvent& event) { return onButton(event); });
        if (!button) {
            qWarning() << "Warning: CGEventTapCreate failure, returned null for button event tap. Consequently, the "
                          "'hide cursor during touches' feature will probably not work as expected.";
            return false;
        }
        movement->setEnabled(mouse().movementTracking);
        QMutexLocker lock(&theTapMutex);
        theMovementTap = std::move(movement);
        theButtonTap = std::move(button);
        tapsCreated = true;
        return true;
    }

    void destroyEventTaps()
    {
        QMutexLocker lock(&theTapMutex);
        theMovementTap.reset();
        theButtonTap.reset();
        tapsCreated = false;
    }

    EventTaps::Verdict reenable(EventTaps::Tap* tap)
    {
        QMutexLocker lock(&theTapMutex);
        if (tap)
            tap->setEnabled(true);
        return EventTaps::PassOn;
    }

    EventTaps::Verdict onMovement(const QuartzEvent& event)
    {
        if (event.type == QuartzEvent::TapDisabledByTimeout)
            return reenable(theMovementTap.get());
        if (event.type < 0 || filtered(event))
            return EventTaps::PassOn;
        qDebug() << "Cursor: showing due to mouse movement";
        mouse().movementTracking = false;
        setMovementTapEnabled(false);
        CursorControl::instance().show();
        return EventTaps::PassOn;
    }

    EventTaps::Verdict onButton(const QuartzEvent& event)
    {
        if (event.type == QuartzEvent::TapDisabledByTimeout)
            return reenable(theButtonTap.get());
        if (event.type < 0)
            return EventTaps::PassOn;
        if (mouse().movementTracking)
            return onMovement(event);
        if (hasFilter() && filtered(event))
            ++mouse().postButtonChecks;
        return EventTaps::PassOn;
    }

    void setStopper(QObject* stopper)
    {
        QMutexLocker lock(&theStopperMutex);
        theStopper = stopper;
    }

    std::atomic<bool> theStopRequested{false};
    QMutex theStopperMutex;
    QObject* theStopper = nullptr;
    QMutex theTapMutex;
    std::unique_ptr<EventTaps::Tap> theMovementTap;
    std::unique_ptr<EventTaps::Tap> theButtonTap;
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
    const long keyCode = long(event.integerField(kKeyCodeField));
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

} // namespace

bool startMouseTrackingThread()
{
    if (getOSXMinorVersionNumber() >= 14 && !isAccessibilityEnabled())
        qDebug() << "Cannot automatically hide the mouse cursor in macOS 10.14 and later if accessibility features are "
                    "unavailable";
    auto* thread = new MouseTrackingThread;
    {
        QMutexLocker lock(&mouse().mutex);
        mouse().thread = thread;
    }
    thread->start();
    return true;
}

bool startMouseTrackingThread(MouseEventFilter filter)
{
    {
        QMutexLocker lock(&mouse().mutex);
        mouse().filter.swap(filter);
    }
    return startMouseTrackingThread();
}

void stopMouseTrackingThread()
{
    MouseTrackingThread* thread = nullptr;
    {
        QMutexLocker lock(&mouse().mutex);
        std::swap(thread, mouse().thread);
    }
    if (thread && !thread->stopThreadWithTimeout(1.0))
        qDebug() << "Note: mouse tracking thread did not stop on its own";
}

void setMouseMovementTracking(bool on)
{
    QMutexLocker lock(&mouse().mutex);
    mouse().movementTracking = on;
    if (mouse().thread)
        mouse().thread->setMovementTapEnabled(on);
}

bool areMouseTrackingTapsCreated()
{
    QMutexLocker lock(&mouse().mutex);
    return mouse().thread && mouse().thread->tapsCreated;
}

int postButtonCursorChecks()
{
    return mouse().postButtonChecks;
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
