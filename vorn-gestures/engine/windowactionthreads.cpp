/*
 * Runs each window action on a thread of its own, so that the caller does not wait for it. The
 * entry points pass a slot signature to startThread, which creates the worker and connects its
 * start and its clean-up.
 */
#include "vorn-gestures/engine/windowactionthreads.h"

#include "vorn-gestures/engine/threadedactionworker.h"

#include <QThread>

namespace {
void startThread(const char* name, const char* slotSignature, const Vector2D& point)
{
    auto* thread = new QThread;
    thread->setObjectName(QString::fromLatin1(name));
    auto* worker = new ThreadedActionWorker(point);
    // Must come before the start: the thread the worker belongs to decides where the slot runs and
    // which event loop deletes the worker.
    worker->moveToThread(thread);
    QObject::connect(thread, SIGNAL(started()), worker, slotSignature);
    QObject::connect(worker, SIGNAL(finished()), thread, SLOT(quit()));
    QObject::connect(worker, SIGNAL(finished()), worker, SLOT(deleteLater()));
    QObject::connect(thread, SIGNAL(finished()), thread, SLOT(deleteLater()));
    thread->start(QThread::InheritPriority);
}
}

void startWindowActionThread(const char* slotSignature, const Vector2D& point)
{
    startThread("Window action thread", slotSignature, point);
}

void startActionThread(const char* slotSignature)
{
    startThread("Action thread", slotSignature, Vector2D{0, 0, false});
}

void closeWindowAt(const Vector2D& point)
{
    // The leading 1 is what Qt's SLOT macro puts before a signature; the string form of connect
    // needs it to recognise a slot.
    startWindowActionThread("1doClose()", point);
}

void minimizeWindowAt(const Vector2D& point)
{
    startWindowActionThread("1doMinimize()", point);
}

void zoomWindowAt(const Vector2D& point)
{
    startWindowActionThread("1doZoom()", point);
}

void toggleFullScreenWindowAt(const Vector2D& point)
{
    startWindowActionThread("1doFullScreen()", point);
}

void toggleNotificationCenterOnThread()
{
    startActionThread("1doToggleNotificationCenter()");
}
