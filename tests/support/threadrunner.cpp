/*
 * Passes a caller's function to the runner's own thread by pointer: run() stores it under the
 * mutex and blocks while runPending() fetches and calls it there.
 */
#include "threadrunner.h"

#include "evk/evkcommon/tsanannotations.h"

#include <QMetaObject>

ThreadRunner::ThreadRunner(const QString& name)
{
    theThread.setObjectName(name);
    theThread.start();
    moveToThread(&theThread);
}

ThreadRunner::~ThreadRunner()
{
    theThread.quit();
    theThread.wait();
}

void ThreadRunner::run(const std::function<void()>& function)
{
    {
        QMutexLocker lock(&theMutex);
        thePending = &function;
    }
    // Blocking until the slot returns keeps the caller's function alive while the pointer is in
    // use. Called from theThread itself, this would deadlock.
    QMetaObject::invokeMethod(this, "runPending", Qt::BlockingQueuedConnection);
    QMutexLocker lock(&theMutex);
    thePending = nullptr;
}

void ThreadRunner::runPending()
{
    const std::function<void()>* function;
    {
        QMutexLocker lock(&theMutex);
        function = thePending;
    }
    (*function)();
    // The caller reads what the function wrote once the blocking call returns.
    QMutexLocker lock(&theMutex);
}
