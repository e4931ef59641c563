#include "vorn-gestures/recognition/timerhandler.h"

#include "vorn-gestures/recognition/gestureanalyzer.h"
#include "vorn-gestures/recognition/hxplatformspecificqt.h"

#include "evk/evkcommon/tsanannotations.h"

#include <QMetaObject>
#include <QTimer>

namespace {
// Orders a timer's set-up in the starting thread before its callback in the handler's thread,
// for ThreadSanitizer: the queued call in between goes through Qt, which it cannot see.
[[maybe_unused]] const char kTimerHandOver = 0;
}

TimerHandler::TimerHandler(HXPlatformSpecificQt* owner, Role role)
    : theOwner(owner)
    , theRole(role)
{
}

TimerHandler::~TimerHandler()
{
    QMutexLocker lock(&theMutex);
    releaseTimerLocked();
}

void TimerHandler::start(double ms)
{
    QMutexLocker lock(&theMutex);
    releaseTimerLocked();
    const quint64 start = ++theStarts;
    // The timer runs in the handler's thread: the thread that feeds the recogniser may have no
    // event loop (the TUIO client's receive thread), and a timer there would never fire.
    theTimer = new QTimer;
    theTimer->setSingleShot(true);
    theTimer->moveToThread(thread());
    if (theRole == Press) {
        connect(theTimer, &QTimer::timeout, this, [this, start] {
            EVK_HAPPENS_AFTER(&kTimerHandOver);
            PressCallback(start);
        });
    } else {
        connect(theTimer, &QTimer::timeout, this, [this, start] {
            EVK_HAPPENS_AFTER(&kTimerHandOver);
            TapCallback(start);
        });
    }
    EVK_HAPPENS_BEFORE(&kTimerHandOver);
    // Started at once from the handler's thread, queued there from any other.
    QMetaObject::invokeMethod(theTimer, "start", Q_ARG(int, int(ms)));
}

void TimerHandler::stop()
{
    QMutexLocker lock(&theMutex);
    releaseTimerLocked();
}

void TimerHandler::detach()
{
    QMutexLocker lock(&theMutex);
    releaseTimerLocked();
    theOwner = nullptr;
}

void TimerHandler::releaseTimerLocked()
{
    if (!theTimer)
        return;
    // Stopped in its thread: directly from there, queued from any other, after its queued start.
    // Stopping an idle timer does nothing, so its state need not be read from here.
    QMetaObject::invokeMethod(theTimer, "stop");
    disconnect(theTimer, nullptr, this, nullptr);
    theTimer->deleteLater();
    theTimer = nullptr;
}

HXPlatformSpecificQt* TimerHandler::ownerAfterExpiry(quint64 start, bool release)
{
    QMutexLocker lock(&theMutex);
    if (release && start == theStarts)
        releaseTimerLocked();
    return theOwner;
}

void TimerHandler::PressCallback(quint64 start)
{
    // The handler's mutex is free again before the timeout takes the platform lock.
    HXPlatformSpecificQt* owner = ownerAfterExpiry(start, true);
    if (owner && owner->analyzer())
        owner->analyzer()->pressTimeout();
}

void TimerHandler::TapCallback(quint64 start)
{
    // The expired timer stays until the next start or stop.
    HXPlatformSpecificQt* owner = ownerAfterExpiry(start, false);
    if (owner && owner->analyzer())
        owner->analyzer()->delayedGestureTimeout();
}
