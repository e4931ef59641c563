/*
 * Provides the recogniser's lock, clock and two one-shot timers on Qt. Each timer lives in its own
 * handler, which the constructor creates and the destructor releases.
 */
#include "vorn-gestures/recognition/hxplatformspecificqt.h"

#include "vorn-gestures/recognition/monotonicclock.h"
#include "vorn-gestures/recognition/timerhandler.h"

#include <QCoreApplication>
#include <QThread>

namespace {
// The handler moves to the application's thread so that its timer does not depend on an event loop
// in the creating thread. Without an application object it stays where it was made.
TimerHandler* newHandler(HXPlatformSpecificQt* owner, TimerHandler::Role role)
{
    auto* handler = new TimerHandler(owner, role);
    if (QCoreApplication* app = QCoreApplication::instance())
        handler->moveToThread(app->thread());
    return handler;
}

// Detaching comes first because deleteLater can leave the handler alive after its owner is gone. A
// QObject of another thread must be deleted there.
void release(TimerHandler* handler)
{
    handler->detach();
    if (handler->thread() == QThread::currentThread())
        delete handler;
    else
        handler->deleteLater();
}
}

HXPlatformSpecificQt::HXPlatformSpecificQt()
    : thePressHandler(newHandler(this, TimerHandler::Press))
    , theTapHandler(newHandler(this, TimerHandler::Tap))
{
}

HXPlatformSpecificQt::~HXPlatformSpecificQt()
{
    release(thePressHandler);
    release(theTapHandler);
}

void HXPlatformSpecificQt::lock()
{
    theMutex.lock();
}

void HXPlatformSpecificQt::unlock()
{
    theMutex.unlock();
}

void HXPlatformSpecificQt::startPressTimer(double ms)
{
    thePressHandler->start(ms);
}

void HXPlatformSpecificQt::stopPressTimer()
{
    thePressHandler->stop();
}

void HXPlatformSpecificQt::startTapTimer(double ms)
{
    theTapHandler->start(ms);
}

void HXPlatformSpecificQt::stopTapTimer()
{
    theTapHandler->stop();
}

double HXPlatformSpecificQt::currentTimeMS()
{
    return machTimeMilliseconds();
}
