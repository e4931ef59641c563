#include "vorn-gestures/output/eventpostingthreadworker.h"

#include "vorn-gestures/output/eventpostingqueue.h"
#include "vorn-gestures/output/eventpostingstate.h"

#include <QTimer>

namespace {
void startIdle(QTimer* timer, EventPostingThreadWorker* worker, const char* loop)
{
    if (!timer || timer->isActive())
        return;
    timer->start();
    QMetaObject::invokeMethod(worker, loop, Qt::QueuedConnection);
}
}

void EventPostingThreadWorker::receivedNewEvent()
{
    EventPostingState& state = eventPostingState();
    startIdle(state.eventTimer.load(), this, "eventLoopCallback");
    startIdle(state.mouseTimer.load(), this, "mouseEventLoopCallback");
}

void EventPostingThreadWorker::eventLoopCallback()
{
    eventLoopTick();
}

void EventPostingThreadWorker::mouseEventLoopCallback()
{
    mouseEventLoopTick();
}

void EventPostingThreadWorker::proximityUpCallback()
{
    proximityUpTick();
}
