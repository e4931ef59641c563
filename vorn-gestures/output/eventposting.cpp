/*
 * Builds and tears down the event-posting thread and runs the mouse-move tap that measures where
 * tagged events land. The start creates the generator first, then publishes the thread, worker and
 * timers in the shared state before the thread runs; the stop requests interruption, waits, and
 * only then destroys the generator. Other threads hand work over through a blocking call that
 * falls back to running it in place. The tap is off by default: a probe enables it until its
 * landing arrives, while a hold keeps it on across probes.
 */
#include "vorn-gestures/output/eventposting.h"

#include "platform/quartzeventtap.h"
#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/output/appeventtag.h"
#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/output/eventpostingstate.h"
#include "vorn-gestures/output/eventpostingthreadworker.h"
#include "vorn-gestures/output/screenzoom.h"
#include "vorn-gestures/output/scrollmomentum.h"
#include "vorn-gestures/shell/shellcursor.h"
#include "vorn-gestures/shell/shellpreferences.h"
#include "vorn-gestures/shell/shellprocess.h"
#include "vorn-gestures/shell/shellsystemsettings.h"

#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <cfloat>
#include <cmath>

namespace {
// How long the stop waits for the thread before it asks its event loop to quit.
constexpr unsigned long kThreadStopWaitMs = 1000;

// While held is set, a finished probe leaves the tap enabled; otherwise the probe's landing
// switches it off. The landing starts at DBL_MAX, which stands for no landing yet.
struct ZoomProbe
{
    QMutex mutex;
    QuartzEventTap* tap = nullptr; // main thread's
    bool held = false;
    QPointF start;                 // written and read by the callback only
    QPointF landing{DBL_MAX, DBL_MAX};
};

ZoomProbe& probe()
{
    static ZoomProbe state;
    return state;
}

// With the probe mutex held.
void disableUnlessHeld(ZoomProbe& state)
{
    if (state.tap && !state.held)
        state.tap->setEnabled(false);
}

// The timer has no parent because Qt refuses to move a child object to another thread by itself.
// It is returned unstarted.
QTimer* newTickTimer()
{
    auto* timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(kEventTickMs);
    return timer;
}

void deleteTap()
{
    ZoomProbe& state = probe();
    QMutexLocker lock(&state.mutex);
    delete state.tap;
    state.tap = nullptr;
}

// Call with the probe mutex held. The travel between the two landings is divided by 100 on each
// axis and averaged, and the factor is the inverse: landings 50 apart on both axes give 0.5 and a
// factor of 2. A mean of 0, or of 100 and more, falls back to 1.
void measureZoomScale(ZoomProbe& state, const QPointF& second)
{
    const double dx = std::fabs(second.x() - state.start.x()) / 100.0;
    const double dy = std::fabs(second.y() - state.start.y()) / 100.0;
    const double mean = (dx + dy) * 0.5;
    const double factor = mean > 0 && mean < 100 ? 1.0 / mean : 1.0;
    setScreenZoomFactor(factor);
    disableUnlessHeld(state);
    qDebug() << "Detected screen zoom scale factor:" << factor;
}
}

EventPostingState& eventPostingState()
{
    static EventPostingState state;
    return state;
}

void runOnEventPostingThread(const std::function<void()>& work)
{
    EventPostingState& state = eventPostingState();
    QThread* thread = state.thread.load();
    EventPostingThreadWorker* worker = state.worker.load();
    // A blocking call to the caller's own thread would deadlock, and one to a thread that is not
    // running would wait for an event loop that is not there. Both cases run the work in place, as
    // does a thread already asked to stop.
    if (!thread || !worker || QThread::currentThread() == thread || !thread->isRunning()
        || thread->isInterruptionRequested()) {
        work();
        return;
    }
    // The caller sleeps until the work returns, so it must not hold a lock that the work or the
    // posting thread needs.
    QMetaObject::invokeMethod(worker, work, Qt::BlockingQueuedConnection);
}

bool isEventPostingInitialized()
{
    return eventPostingState().initialised.load();
}

MultitouchEventGenerator* multitouchEventGenerator()
{
    return eventPostingState().generator.get();
}

bool initializeEventPosting()
{
    EventPostingState& state = eventPostingState();
    // The generator is checked before anything else is touched, so a null result leaves the shared
    // state as it was.
    std::unique_ptr<MultitouchEventGenerator> generator =
        createMultitouchEventGenerator(ShellProcess::instance().getOSXMinorVersionNumber());
    if (!generator)
        return false;
    state.generator = std::move(generator);

    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("Event posting thread"));
    auto* worker = new EventPostingThreadWorker;
    QTimer* eventTimer = newTickTimer();
    QTimer* mouseTimer = newTickTimer();
    worker->moveToThread(thread);
    eventTimer->moveToThread(thread);
    mouseTimer->moveToThread(thread);
    QObject::connect(eventTimer, &QTimer::timeout, worker, &EventPostingThreadWorker::eventLoopCallback);
    QObject::connect(mouseTimer, &QTimer::timeout, worker, &EventPostingThreadWorker::mouseEventLoopCallback);
    // Each runs in the thread of the object it deletes; the ones on the event-posting thread run as
    // it finishes, where deferred deletions are still carried out.
    QObject::connect(thread, &QThread::finished, worker, [worker, &state] {
        // The slot is cleared only if it still holds this worker, so a late finish cannot wipe the
        // pointer stored by a newer start. The timers do the same.
        EventPostingThreadWorker* expected = worker;
        state.worker.compare_exchange_strong(expected, nullptr);
        worker->deleteLater();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, eventTimer, [eventTimer, &state] {
        QTimer* expected = eventTimer;
        state.eventTimer.compare_exchange_strong(expected, nullptr);
        eventTimer->deleteLater();
    });
    QObject::connect(thread, &QThread::finished, mouseTimer, [mouseTimer, &state] {
        QTimer* expected = mouseTimer;
        state.mouseTimer.compare_exchange_strong(expected, nullptr);
        mouseTimer->deleteLater();
    });
    // Stored before the start, so code running on the new thread already finds the pointers.
    state.thread.store(thread);
    state.worker.store(worker);
    state.eventTimer.store(eventTimer);
    state.mouseTimer.store(mouseTimer);
    thread->start(QThread::TimeCriticalPriority);

    ShellProcess::instance().startMouseTrackingThread();
    initializeScreenZoomTracking();
    resetScrollMomentum();
    ShellProcess::instance().startEventFilteringWorker();
    if (ShellPreferences::instance().getGesturePreference("touches simulate tablet", HXPrefTypeBool).toBool()
        || anyDeviceSupportsPressure())
        ShellSystemSettings::instance().installInkingPrefPane();
    else
        ShellSystemSettings::instance().removeInkingPrefPane();
    state.initialised.store(true);
    return createZoomProbeTap();
}

void deinitializeEventPosting()
{
    EventPostingState& state = eventPostingState();
    ShellProcess::instance().stopMouseTrackingThread();
    removeScreenZoomObserver();
    ShellProcess::instance().stopEventFilteringWorker();
    deleteTap();
    ShellSystemSettings::instance().restoreSwipeBetweenPages();
    if (QThread* thread = state.thread.load()) {
        // Scrolling and panning are stopped before the interruption request, because from then on
        // runOnEventPostingThread runs work in the calling thread instead of the posting thread.
        if (isScrolling())
            stopScrollMomentum();
        stopScreenPanning();
        thread->requestInterruption();
        // Signalled after the request, so a worker woken by it already finds the interruption set.
        signalEventPostingWorker();
        // Never terminated: a thread killed while it holds the queue mutex would leave it locked.
        if (!thread->wait(kThreadStopWaitMs)) {
            qDebug("Note: event posting thread did not stop on its own");
            thread->quit();
            // This wait has no limit, so the generator is never destroyed under a running thread.
            // The thread object's deferred deletion needs this thread's event loop, so the pointer
            // stays valid here.
            thread->wait();
        }
        state.thread.store(nullptr);
    }
    // The thread has ended: nothing uses the generator any more.
    state.generator.reset();
    state.initialised.store(false);
}

// Unlike the full stop, this leaves the thread, the tap and the generator in place.
void stopTouchOutput()
{
    if (ShellPreferences::instance().getGesturePreference("hide cursor during touches", HXPrefTypeBool).toBool())
        ShellCursor::instance().showCursor();
    stopScrollMomentum();
    stopScreenPanning();
}

QMutex& zoomProbeMutex()
{
    return probe().mutex;
}

// Replaces an earlier tap, if there is one. The new tap starts disabled and not held, so mouse
// moves do not reach the callback until a probe or a hold enables it.
bool createZoomProbeTap()
{
    ZoomProbe& state = probe();
    auto* tap = new QuartzEventTap(QuartzEventTap::maskBit(QuartzEvent::MouseMoved), &zoomProbeTapCallback);
    QMutexLocker lock(&state.mutex);
    delete state.tap;
    state.tap = tap;
    tap->setEnabled(false);
    state.held = false;
    return true;
}

void zoomProbeTapCallback(const QuartzEvent& event)
{
    ZoomProbe& state = probe();
    if (event.type == QuartzEvent::TapDisabledByUserInput)
        return;
    // The system switches off a tap whose callback takes too long; without enabling it again, a
    // pending probe would never see its landing.
    if (event.type == QuartzEvent::TapDisabledByTimeout) {
        QMutexLocker lock(&state.mutex);
        if (state.tap)
            state.tap->setEnabled(true);
        return;
    }
    const quint64 tag = quint64(event.integerField(QuartzEvent::EventSourceUserData));
    if (tag == appEventTag(kZoomScaleProbe1)) {
        state.start = event.location;
        return;
    }
    if (tag == appEventTag(kZoomScaleProbe2)) {
        QMutexLocker lock(&state.mutex);
        measureZoomScale(state, event.location);
        return;
    }
    if (tag == appEventTag(kLandingProbe)) {
        QMutexLocker lock(&state.mutex);
        state.landing = event.location;
        disableUnlessHeld(state);
        return;
    }
    // Grid values travel as 16-bit halves of the tag and keep their sign: -3 is stored as 0xFFFD
    // and decoded back to -3. The probe mutex is not held for the pan calls here and below, which
    // keeps it from being taken before the queue mutex.
    if (isPanMoveTag(tag)) {
        int gridX = 0, gridY = 0;
        decodePanMoveTag(tag, &gridX, &gridY);
        notePanMoveEcho(gridX, gridY, int(event.location.x()), int(event.location.y()));
        return;
    }
    // The app's own ordinary events, tagged with probe number 0, also get this far, not just the
    // user's moves.
    if (hasScreenPanDelta()) {
        qDebug("(Panning canceled due to mouse movement)");
        stopScreenPanning();
    }
}

void holdZoomProbeTap()
{
    ZoomProbe& state = probe();
    QMutexLocker lock(&state.mutex);
    state.held = true;
    if (state.tap)
        state.tap->setEnabled(true);
}

void releaseZoomProbeTap()
{
    ZoomProbe& state = probe();
    QMutexLocker lock(&state.mutex);
    state.held = false;
    if (state.tap)
        state.tap->setEnabled(false);
}

// Takes no lock itself: the mutex is not recursive, so locking it again under prepareLandingProbe
// would deadlock.
void enableZoomProbeTapForProbe()
{
    ZoomProbe& state = probe();
    if (state.tap)
        state.tap->setEnabled(true);
}

void prepareLandingProbe()
{
    ZoomProbe& state = probe();
    QMutexLocker lock(&state.mutex);
    // Clearing and enabling happen under one lock, so a reader cannot mistake the previous probe's
    // landing for the new one.
    state.landing = QPointF(DBL_MAX, DBL_MAX);
    enableZoomProbeTapForProbe();
}

// The copy is made under the mutex, so x and y come from the same landing.
QPointF zoomProbeLandingPosition()
{
    ZoomProbe& state = probe();
    QMutexLocker lock(&state.mutex);
    return state.landing;
}
