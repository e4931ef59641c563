#include "vorn-gestures/output/eventpostingqueue.h"

#include "vorn-gestures/output/appeventtag.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/eventpostingstate.h"
#include "vorn-gestures/output/eventpostingthreadworker.h"
#include "vorn-gestures/output/gesturehandling.h"
#include "vorn-gestures/output/macprimitives.h"
#include "vorn-gestures/output/mousesequences.h"
#include "vorn-gestures/output/screenzoom.h"
#include "vorn-gestures/output/scrollmomentum.h"
#include "vorn-gestures/recognition/gesturerecordops.h"
#include "vorn-gestures/recognition/monotonicclock.h"
#include "vorn-gestures/recognition/touchmaps.h"
#include "vorn-gestures/shell/shellcontroller.h"
#include "vorn-gestures/shell/shellcursor.h"

#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <cmath>

namespace {
// The fixed part of the delay before the leave-proximity record after a tablet click.
constexpr int kProximityUpDelayMs = 750;

struct Queues
{
    QRecursiveMutex mutex;
    QList<QueuedTouchEvent> touches;
    QList<QueuedMouseEvent> mouse;
    qint64 armedWaitGeneration = 0;
    qint64 waitGenerationCounter = 0;
    Vector2D proximityUpPosition;
    QTimer* proximityUpTimer = nullptr; // a child of the worker, on its thread
};

Queues& queues()
{
    static Queues state;
    return state;
}

bool postingInitialised(const char* what)
{
    if (eventPostingState().initialised.load())
        return true;
    qDebug().noquote() << QStringLiteral("Warning: trying to post %1 event while event queue is not initialized")
                              .arg(QLatin1String(what));
    return false;
}

void enqueueStylusRecord(const QueuedMouseEvent& record)
{
    QMutexLocker lock(&queues().mutex);
    enqueueMouseEvent(true, record);
}

// At the stop of the thread: the loop that finds both timers idle ends the thread's event loop.
void quitWhenDrained()
{
    EventPostingState& state = eventPostingState();
    QThread* thread = state.thread.load();
    if (!thread || thread != QThread::currentThread() || !thread->isInterruptionRequested())
        return;
    QTimer* eventTimer = state.eventTimer.load();
    QTimer* mouseTimer = state.mouseTimer.load();
    if ((!eventTimer || !eventTimer->isActive()) && (!mouseTimer || !mouseTimer->isActive()))
        thread->quit();
}

void stop(QTimer* timer)
{
    if (timer)
        timer->stop();
}

// Pan records merge into one of the last three records when all of them are pan records.
bool mergePanRecord(QList<QueuedMouseEvent>& queue, const QueuedMouseEvent& record)
{
    for (int i = queue.size() - 1, looked = 0; i >= 0 && looked < 3; --i, ++looked) {
        QueuedMouseEvent& earlier = queue[i];
        if (earlier.type != QueuedMouseEvent::ScreenPanMove)
            return false;
        if (earlier.panAnchor == record.panAnchor) {
            earlier.panDx += record.panDx;
            earlier.panDy += record.panDy;
            return true;
        }
    }
    return false;
}

qint16 coordinate(double value)
{
    return qint16(int(value));
}
}

QRecursiveMutex& eventQueueMutex()
{
    return queues().mutex;
}

QueuedMouseEvent QueuedMouseEvent::mouse(qint32 type, bool tablet, bool plain, qint32 zoomProbeMode, double pressure,
                                         const Vector2D& position)
{
    QueuedMouseEvent record(type);
    record.tablet = tablet;
    record.entering = false;
    record.plainEvent = plain;
    record.zoomProbeMode = zoomProbeMode;
    record.pressure = pressure;
    record.position = position;
    return record;
}

QueuedMouseEvent QueuedMouseEvent::proximity(bool entering, bool eraser, const Vector2D& position)
{
    QueuedMouseEvent record(TabletProximity);
    record.tablet = true;
    record.entering = entering;
    record.eraser = eraser;
    record.position = position;
    return record;
}

QueuedMouseEvent QueuedMouseEvent::flags(qint32 modifierFlags)
{
    QueuedMouseEvent record(FlagsChanged);
    record.modifierFlags = modifierFlags;
    return record;
}

QueuedMouseEvent QueuedMouseEvent::scroll(qint32 dx, qint32 dy, qint32 phase, bool momentum, bool momentumFollows,
                                          double vx, double vy)
{
    QueuedMouseEvent record(ScrollWheel);
    record.scrollDx = dx;
    record.scrollDy = dy;
    record.scrollPhase = phase;
    record.scrollMomentum = momentum;
    record.scrollMomentumFollows = momentumFollows;
    record.scrollVelocity = {vx, vy};
    return record;
}

QueuedMouseEvent QueuedMouseEvent::wait(qint32 ms, bool sameGeneration)
{
    Queues& state = queues();
    QueuedMouseEvent record(Wait);
    record.waitMs = ms;
    record.waitStartMs = 0;
    if (!sameGeneration)
        ++state.waitGenerationCounter;
    record.waitGeneration = state.waitGenerationCounter;
    return record;
}

QueuedMouseEvent QueuedMouseEvent::pan(qint32 dx, qint32 dy, const Vector2D& anchor)
{
    QueuedMouseEvent record(ScreenPanMove);
    record.panDx = dx;
    record.panDy = dy;
    record.panAnchor = anchor;
    return record;
}

void postTouchEvent(const TouchMap& touches, HXGestureType type, HXGestureState state, const HXGestureData& data,
                    qint32 webBrowserFlag)
{
    if (!ShellController::instance().isSystemOutputInterfaceActive())
        return;
    if (!eventPostingState().initialised.load()) {
        qDebug("Warning: trying to post touch event while event queue is not initialized");
        return;
    }
    Queues& queue = queues();
    QMutexLocker lock(&queue.mutex);
    if (!queue.touches.isEmpty()) {
        QueuedTouchEvent& last = queue.touches.last();
        if (last.gestureType == type && last.gestureState == state && touchMapsMatch(last.touches, touches)) {
            last.gestureData = mergeGestureData(data, last.gestureData);
            last.touches = touches;
            signalEventPostingWorker();
            return;
        }
    }
    QueuedTouchEvent entry;
    entry.touches = touches;
    entry.gestureType = type;
    entry.gestureData = data;
    entry.gestureState = state;
    entry.webBrowserFlag = webBrowserFlag;
    queue.touches.append(entry);
    signalEventPostingWorker();
}

void postLeftButtonEvent(bool down, bool tablet, double pressure, const Vector2D& position)
{
    if (!postingInitialised("left button"))
        return;
    enqueueStylusRecord(QueuedMouseEvent::mouse(down ? QueuedMouseEvent::LeftMouseDown : QueuedMouseEvent::LeftMouseUp,
                                                tablet, false, 0, pressure, position));
}

void postRightButtonEvent(bool down)
{
    if (!postingInitialised("right button"))
        return;
    enqueueStylusRecord(QueuedMouseEvent::mouse(down ? QueuedMouseEvent::RightMouseDown
                                                     : QueuedMouseEvent::RightMouseUp,
                                                false, false, 0, down ? 1.0 : 0.0, currentMousePosition()));
}

void postMouseMovedEvent(bool tablet, const Vector2D& position)
{
    if (!postingInitialised("mouse moved"))
        return;
    enqueueStylusRecord(QueuedMouseEvent::mouse(QueuedMouseEvent::MouseMoved, tablet, false, 0, 0.0, position));
}

void postLeftDraggedEvent(bool tablet, double pressure, const Vector2D& position)
{
    if (!postingInitialised("left dragged"))
        return;
    enqueueStylusRecord(
        QueuedMouseEvent::mouse(QueuedMouseEvent::LeftMouseDragged, tablet, false, 0, pressure, position));
}

void postTabletProximityEvent(bool entering, bool eraser, const Vector2D& position)
{
    if (!postingInitialised("tablet proximity"))
        return;
    enqueueStylusRecord(QueuedMouseEvent::proximity(entering, eraser, position));
}

Vector2D currentMousePosition()
{
    return Vector2D::fromPoint(MacPrimitives::instance().currentMouseLocation());
}

void enqueueMouseEvent(bool replaceSameType, const QueuedMouseEvent& record)
{
    Queues& queue = queues();
    QMutexLocker lock(&queue.mutex);
    if (queue.armedWaitGeneration != 0 && !record.isCursorCommand())
        queue.armedWaitGeneration = 0;
    if (record.type == QueuedMouseEvent::ScreenPanMove && mergePanRecord(queue.mouse, record))
        return;
    if (record.type != QueuedMouseEvent::ScreenPanMove && replaceSameType && !queue.mouse.isEmpty()
        && queue.mouse.last().type == record.type) {
        queue.mouse.last() = record;
        return;
    }
    queue.mouse.append(record);
    signalEventPostingWorker();
}

void armQueuedWaits()
{
    Queues& queue = queues();
    QMutexLocker lock(&queue.mutex);
    queue.armedWaitGeneration = queue.waitGenerationCounter;
}

void setProximityUpPosition(const Vector2D& position)
{
    Queues& queue = queues();
    QMutexLocker lock(&queue.mutex);
    queue.proximityUpPosition = position;
}

void startProximityUpTimer(int delayMs)
{
    Queues& queue = queues();
    EventPostingThreadWorker* worker = eventPostingState().worker.load();
    QMutexLocker lock(&queue.mutex);
    delete queue.proximityUpTimer; // stops it
    queue.proximityUpTimer = nullptr;
    if (!worker)
        return;
    // The worker's child: it goes with the worker when the thread ends.
    auto* timer = new QTimer(worker);
    timer->setSingleShot(true);
    timer->setInterval(delayMs + kProximityUpDelayMs);
    QObject::connect(timer, &QTimer::timeout, worker, &EventPostingThreadWorker::proximityUpCallback);
    // Without a context: it must run even while the worker that owns the timer is being destroyed.
    QObject::connect(timer, &QObject::destroyed, [timer] {
        QMutexLocker relock(&queues().mutex);
        if (queues().proximityUpTimer == timer)
            queues().proximityUpTimer = nullptr;
    });
    queue.proximityUpTimer = timer;
    timer->start();
}

void stopProximityUpTimer()
{
    Queues& queue = queues();
    QMutexLocker lock(&queue.mutex);
    delete queue.proximityUpTimer; // stops it
    queue.proximityUpTimer = nullptr;
}

void proximityUpTick()
{
    Queues& queue = queues();
    QMutexLocker lock(&queue.mutex);
    enqueueMouseEvent(true, QueuedMouseEvent::proximity(false, false, queue.proximityUpPosition));
    signalEventPostingWorker();
}

void signalEventPostingWorker()
{
    EventPostingThreadWorker* worker = eventPostingState().worker.load();
    if (!worker) {
        qDebug("Warning: tried to signal event poster worker of new event when it is not initialized");
        return;
    }
    QMetaObject::invokeMethod(worker, "receivedNewEvent", Qt::AutoConnection);
}

void postQueuedMouseEvent(const QueuedMouseEvent& record)
{
    ShellCursor& shell = ShellCursor::instance();
    MacPrimitives& primitives = MacPrimitives::instance();
    switch (record.type) {
    case QueuedMouseEvent::HideCursor: shell.hideCursor(); return;
    case QueuedMouseEvent::ShowCursorOnMouseMovement: shell.startShowingCursorOnMouseMovement(); return;
    case QueuedMouseEvent::ShowCursor: shell.showCursor(); return;
    case QueuedMouseEvent::Nothing: return;
    case QueuedMouseEvent::ScreenPanMove: postPanMouseMove(record.panDx, record.panDy, record.panAnchor); return;
    case QueuedMouseEvent::FlagsChanged: primitives.postFlagsChangedEvent(quint32(record.modifierFlags)); return;
    case QueuedMouseEvent::ScrollWheel:
        if (MultitouchEventGenerator* generator = eventPostingState().generator.get())
            generator->postScrollEvent(record.scrollDx, record.scrollDy, record.scrollPhase, record.scrollMomentum,
                                       record.scrollMomentumFollows, record.scrollVelocity.x, record.scrollVelocity.y,
                                       MultitouchEventGenerator::kNoLocation, MultitouchEventGenerator::kNoLocation);
        return;
    case QueuedMouseEvent::TabletProximity:
        primitives.postIOHIDTabletProximityEvent(record.entering, coordinate(record.position.x),
                                                 coordinate(record.position.y), record.eraser);
        return;
    default: break;
    }
    if (!record.isMouseType())
        return;
    const qint16 x = coordinate(record.position.x);
    const qint16 y = coordinate(record.position.y);
    if (record.plainEvent) {
        primitives.postPlainMouseEvent(record.type, x, y);
        return;
    }
    quint64 tag = 0;
    if (record.zoomProbeMode == 1) {
        prepareLandingProbe();
        tag = appEventTag(kLandingProbe);
    }
    primitives.postMouseEvent(record.type, x, y, record.tablet, tag, record.pressure);
    if (record.zoomProbeMode == 2)
        correctCursorForZoom(record.position);
}

void eventLoopTick()
{
    Queues& queue = queues();
    QueuedTouchEvent entry;
    bool taken = false;
    {
        QMutexLocker lock(&queue.mutex);
        if (queue.touches.isEmpty()) {
            if (!isMomentumPending() && !isScreenPanActive()) {
                stop(eventPostingState().eventTimer.load());
                quitWhenDrained();
                return;
            }
        } else {
            entry = queue.touches.takeFirst();
            taken = true;
        }
    }
    if (taken)
        dispatchTouchEntry(entry.touches, entry.gestureType, entry.gestureState, entry.webBrowserFlag,
                           entry.gestureData);
    stepScrollMomentum();
    advanceScreenPan();
}

int mouseTickInterval(int count, qint32 frontType)
{
    const QueuedMouseEvent front(frontType);
    if (count <= 1 || !front.isDragType())
        return kEventTickMs;
    return qMax(1, int(std::ceil(kEventTickMs * 0.8 / (count + 2) * 4)));
}

namespace {
// A wait counts from the moment the record before it went (a click's length from its press), not
// from the next tick, which a busy thread may run late.
void startWaitAtFront(QList<QueuedMouseEvent>& mouse, double now)
{
    if (!mouse.isEmpty() && mouse.first().type == QueuedMouseEvent::Wait && mouse.first().waitStartMs == 0)
        mouse.first().waitStartMs = now;
}
}

void mouseEventLoopTick()
{
    Queues& queue = queues();
    QMutexLocker lock(&queue.mutex);
    QTimer* timer = eventPostingState().mouseTimer.load();
    if (queue.mouse.isEmpty()) {
        stop(timer);
        quitWhenDrained();
        return;
    }
    const int interval = mouseTickInterval(queue.mouse.size(), queue.mouse.first().type);
    if (timer && timer->interval() != interval)
        timer->setInterval(interval);
    QueuedMouseEvent& front = queue.mouse.first();
    if (front.type == QueuedMouseEvent::Wait) {
        const double now = currentTimeMS();
        if (front.waitStartMs == 0)
            front.waitStartMs = now;
        if (now - front.waitStartMs < front.waitMs && front.waitGeneration == queue.armedWaitGeneration)
            return;
        queue.mouse.removeFirst();
        startWaitAtFront(queue.mouse, now);
        return;
    }
    // Taken off before it is posted: a record that posting queues cannot take its place.
    const QueuedMouseEvent record = queue.mouse.takeFirst();
    const double posted = currentTimeMS();
    postQueuedMouseEvent(record);
    startWaitAtFront(queue.mouse, posted);
}

QList<QueuedMouseEvent> queuedMouseEvents()
{
    QMutexLocker lock(&queues().mutex);
    return queues().mouse;
}

int queuedTouchEventCount()
{
    QMutexLocker lock(&queues().mutex);
    return queues().touches.size();
}
