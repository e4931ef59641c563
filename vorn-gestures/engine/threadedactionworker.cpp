/*
 * Each slot performs its action through MacPrimitives and emits finished last, because that signal
 * ends the thread and schedules the worker's deletion.
 */
#include "vorn-gestures/engine/threadedactionworker.h"

#include "vorn-gestures/output/macprimitives.h"

void ThreadedActionWorker::doClose()
{
    MacPrimitives::instance().performWindowAction(MacPrimitives::kCloseButton, thePoint);
    emit finished();
}

void ThreadedActionWorker::doMinimize()
{
    MacPrimitives::instance().performWindowAction(MacPrimitives::kMinimiseButton, thePoint);
    emit finished();
}

void ThreadedActionWorker::doZoom()
{
    MacPrimitives::instance().performWindowAction(MacPrimitives::kZoomButton, thePoint);
    emit finished();
}

void ThreadedActionWorker::doFullScreen()
{
    MacPrimitives::instance().toggleFullScreenAt(thePoint);
    emit finished();
}

// The action has no position, so thePoint plays no part here.
void ThreadedActionWorker::doToggleNotificationCenter()
{
    MacPrimitives::instance().toggleNotificationCenter();
    emit finished();
}
