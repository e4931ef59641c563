#include "vorn-gestures/services/keystroketap.h"

#include "platform/eventtaps.h"
#include "platform/quartzeventtap.h"
#include "vorn-gestures/services/accessibilityelements.h"
#include "appkit/cursorhiding/releasedthread.h"

#include <QPointer>
#include <QRecursiveMutex>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <atomic>
#include <memory>

namespace {
class EventFilteringWorker;

struct TapState
{
    QRecursiveMutex mutex;
    QPointer<QObject> receiver;
    QByteArray slotName;
    std::unique_ptr<EventTaps::Tap> tap;
    QThread* owner = nullptr; // the worker thread that created the tap
    bool interceptingWanted = false;
    EventFilteringWorker* worker = nullptr;
};

TapState& state()
{
    static TapState theState;
    return theState;
}

EventTaps::Verdict keyTapCallback(const QuartzEvent& event)
{
    TapState& tap = state();
    if (event.type == QuartzEvent::TapDisabledByUserInput)
        return EventTaps::PassOn;
    if (event.type == QuartzEvent::TapDisabledByTimeout) {
        QMutexLocker lock(&tap.mutex);
        if (tap.tap)
            tap.tap->setEnabled(true);
        return EventTaps::PassOn;
    }
    QPointer<QObject> receiver;
    QByteArray slotName;
    {
        QMutexLocker lock(&tap.mutex);
        receiver = tap.receiver;
        slotName = tap.slotName;
        if (!receiver) {
            // The field went without finishing: give the keyboard back.
            tap.interceptingWanted = false;
            if (tap.tap)
                tap.tap->setEnabled(false);
        }
    }
    if (!receiver) {
        EventTaps::instance().releaseKeyboard();
        return EventTaps::PassOn;
    }
    if (event.type != MacEventType::KeyDown)
        return EventTaps::Drop;
    QMetaObject::invokeMethod(receiver, slotName.constData(), Qt::QueuedConnection,
                              Q_ARG(unsigned long, static_cast<unsigned long>(event.integerField(QuartzEvent::KeyboardEventKeycode))),
                              Q_ARG(unsigned long, static_cast<unsigned long>(event.flags)));
    return EventTaps::Drop;
}

// Takes the keyboard for the intercepting field and enables the tap; without the keyboard (another
// program holds it) the field records only the keys that reach it. The X server is asked without
// the lock.
void takeKeyboardForField()
{
    QString reason;
    const bool taken = EventTaps::instance().grabKeyboard(&reason);
    TapState& tap = state();
    {
        QMutexLocker lock(&tap.mutex);
        if (taken && tap.interceptingWanted && tap.tap) {
            qDebug() << "Began intercepting keystrokes";
            tap.tap->setEnabled(true);
            return;
        }
    }
    if (taken) {
        EventTaps::instance().releaseKeyboard(); // finished meanwhile
        return;
    }
    qWarning().noquote() << "Unable to intercept all keystrokes:" << reason
                         << "- VORN Gestures records the keystrokes that reach its field, but not keystrokes for "
                            "system shortcuts.";
}

bool createKeyboardEventTap()
{
    if (!isAccessibilityEnabled())
        return false;
    TapState& tap = state();
    {
        QMutexLocker lock(&tap.mutex);
        if (tap.tap)
            return true;
    }
    // Created without the lock: the main thread's begin and finish never wait on the system. X
    // lets no tap drop a key: the keyboard is taken while a field intercepts, and the tap only
    // listens.
    std::unique_ptr<EventTaps::Tap> created = EventTaps::instance().createTap(
        QuartzEventTap::maskBit(MacEventType::KeyDown) | QuartzEventTap::maskBit(MacEventType::KeyUp),
        EventTaps::ListenOnly, keyTapCallback);
    if (!created) {
        qWarning() << "Warning: failed to create the keyboard event tap. Accessibility probably isn't enabled for VORN "
                      "Gestures.";
        return false;
    }
    bool intercepting = false;
    {
        QMutexLocker lock(&tap.mutex);
        if (tap.tap)
            return true; // another worker's, made meanwhile
        tap.tap = std::move(created);
        tap.owner = QThread::currentThread();
        tap.tap->setEnabled(false);
        intercepting = tap.interceptingWanted;
        qDebug() << "Created keyboard event tap";
    }
    // A field that intercepts already gets the keyboard now.
    if (intercepting)
        takeKeyboardForField();
    return true;
}

// The tap's thread. A thread still running after its owner's wait is never destroyed while it
// runs: it is detached and deletes itself at its end.
class EventFilteringWorker : public vorntuio::ReleasedThread
{
public:
    void run() override
    {
        QObject stopper; // lives in this thread: a stop posted to it runs in this thread's loop
        setStopper(&stopper);
        std::unique_ptr<QTimer> retry;
        if (!theStopRequested && !createKeyboardEventTap()) {
            retry = std::make_unique<QTimer>();
            retry->setInterval(keystrokeTapTiming().retryMs);
            QObject::connect(retry.get(), &QTimer::timeout, retry.get(), [&retry] {
                if (createKeyboardEventTap())
                    retry->stop();
            });
            retry->start();
        }
        // A stop asked for before the loop runs is not lost: either it is seen here, or its
        // request waits in this thread's queue for the loop.
        if (!theStopRequested)
            exec();
        setStopper(nullptr);
        retry.reset();
        // Only its own: a worker that outlived its stop must not take a newer worker's tap.
        TapState& tap = state();
        bool owned = false;
        {
            QMutexLocker lock(&tap.mutex);
            owned = tap.owner == this;
            if (owned) {
                tap.tap.reset();
                tap.owner = nullptr;
            }
        }
        // Without its tap nothing records the keys: the keyboard goes back.
        if (owned)
            EventTaps::instance().releaseKeyboard();
    }

    // Ends the thread, waiting at most the stop wait. A thread still running then is never
    // destroyed while it runs: it deletes itself at its end.
    void stop()
    {
        theStopRequested = true;
        {
            // Under the lock: the stopper cannot go while the request is posted to it.
            QMutexLocker lock(&theStopperMutex);
            if (theStopper)
                QMetaObject::invokeMethod(theStopper, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
        }
        if (!release(keystrokeTapTiming().stopWaitMs))
            qDebug() << "Note: keyboard event tap thread did not stop on its own";
    }

private:
    void setStopper(QObject* stopper)
    {
        QMutexLocker lock(&theStopperMutex);
        theStopper = stopper;
    }
    std::atomic<bool> theStopRequested{false};
    QMutex theStopperMutex;
    QObject* theStopper = nullptr;
};
}

KeystrokeTapTiming& keystrokeTapTiming()
{
    static KeystrokeTapTiming timing;
    return timing;
}

bool isKeystrokeTapCreated()
{
    TapState& tap = state();
    QMutexLocker lock(&tap.mutex);
    return tap.tap != nullptr;
}

void startEventFilteringWorker()
{
    if (!isAccessibilityEnabled())
        qDebug() << "Warning: could not create keyboard event tap, probably because accessibility features are not "
                    "available. Try enabling accessibility features for VORN Gestures to have more accurate recording of "
                    "keystrokes.";
    stopEventFilteringWorker();
    auto* worker = new EventFilteringWorker;
    {
        TapState& tap = state();
        QMutexLocker lock(&tap.mutex);
        tap.worker = worker;
    }
    worker->start();
}

void stopEventFilteringWorker()
{
    EventFilteringWorker* worker = nullptr;
    {
        TapState& tap = state();
        QMutexLocker lock(&tap.mutex);
        std::swap(worker, tap.worker);
    }
    // Stopped without the lock: the worker's end takes it to release the tap.
    if (worker)
        worker->stop();
}

void beginInterceptingKeystrokes(QObject* receiver, const char* slotName)
{
    TapState& tap = state();
    {
        QMutexLocker lock(&tap.mutex);
        tap.receiver = receiver;
        tap.slotName = slotName;
        tap.interceptingWanted = true;
        if (!tap.tap) {
            qWarning() << "Unable to intercept all keystrokes. VORN Gestures will be able to intercept most keystrokes, "
                          "but not keystrokes for system shortcuts. To intercept all keystrokes, enable Accessibility "
                          "for VORN Gestures.";
            return;
        }
    }
    takeKeyboardForField();
}

void finishInterceptingKeystrokes()
{
    TapState& tap = state();
    {
        QMutexLocker lock(&tap.mutex);
        tap.interceptingWanted = false;
        if (tap.tap) {
            qDebug() << "Finished intercepting keystrokes";
            tap.tap->setEnabled(false);
        }
    }
    EventTaps::instance().releaseKeyboard();
}
