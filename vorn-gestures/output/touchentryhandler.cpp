/*
 * Hands each touch entry to the installed handler, or to handleTouchEntry when there is none.
 */
#include "vorn-gestures/output/gesturehandling.h"

#include <QMutex>

namespace {
QMutex gHandlerLock;
TouchEntryHandler gHandler;
}

void setTouchEntryHandler(TouchEntryHandler handler)
{
    QMutexLocker lock(&gHandlerLock);
    gHandler = std::move(handler);
}

void dispatchTouchEntry(const TouchMap& touches, HXGestureType type, HXGestureState state, qint32 webBrowserFlag,
                        const HXGestureData& data)
{
    TouchEntryHandler handler;
    {
        // Copied under the lock and called after its release, so a handler may itself replace the
        // handler without blocking on this mutex.
        QMutexLocker lock(&gHandlerLock);
        handler = gHandler;
    }
    if (handler)
        handler(touches, type, state, webBrowserFlag, data);
    else
        handleTouchEntry(touches, type, state, webBrowserFlag, data);
}
