/*
 * Posts a verb to the primary thread's event loop and blocks the calling thread on a condition
 * until it has run. OnRun and Wait meet in one shared block, whose mutex settles whether the verb
 * starts or is given up first. The object must be constructed on the dispatch thread, since the
 * constructor records the current thread's id for the dispatcher.
 */
#include "vorn/apidispatchobject.h"

#include "vorn/vornmessagedispatcher.h"

#include "evk/evkcomms/evkdispatchthread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

ApiDispatchObject::ApiDispatchObject(VORNMessageDispatcher& dispatcher)
    : theDispatcher(dispatcher)
    , theThreadId(QThread::currentThreadId())
{
}

ApiDispatchObject::~ApiDispatchObject()
{
    if (!theShared)
        return;
    try {
        Wait();
    } catch (const EVKError&) {
    }
}

bool ApiDispatchObject::Run()
{
    Start();
    return Wait();
}

void ApiDispatchObject::Start()
{
    auto shared = std::make_shared<Shared>();
    theShared = shared;
    VORNMessageDispatcher* dispatcher = &theDispatcher;
    void* threadId = theThreadId;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [dispatcher, threadId, shared] { OnRun(dispatcher, threadId, shared); },
        Qt::QueuedConnection);
}

bool ApiDispatchObject::Wait()
{
    // Taking the block out makes a second Wait, or the destructor, return at once.
    const std::shared_ptr<Shared> shared = std::move(theShared);
    if (!shared)
        return true;
    QMutexLocker lock(&shared->mutex);
    while (!shared->done) {
        // A started verb is waited for even while the thread is being ended, because it is using
        // the dispatcher.
        if (!shared->started && EVKDispatchThread::IsThreadAborting()) {
            shared->givenUp = true;
            EVKThrow(QStringLiteral("Failed: connection error"));
        }
        shared->condition.wait(&shared->mutex, kEndCheckMs);
    }
    if (shared->failed)
        EVKThrow(QString(shared->error));
    return true;
}

void ApiDispatchObject::OnRun(VORNMessageDispatcher* dispatcher, void* threadId, const std::shared_ptr<Shared>& shared)
{
    {
        // A given-up verb's dispatcher may be gone with its thread's stack.
        QMutexLocker lock(&shared->mutex);
        if (shared->givenUp)
            return;
        // From here on Wait can no longer give up. The lock is dropped before the verb runs, so
        // Wait can go on checking.
        shared->started = true;
    }
    EVKError error;
    bool failed = false;
    // The verb's rows and items become the reply that the waiting dispatch thread sends.
    dispatcher->SetWorkerThreadIdFor(threadId);
    try {
        dispatcher->APIOperationCmdPrimaryThread();
    } catch (const EVKError& raised) {
        error = raised;
        failed = true;
    } catch (...) {
        error = EVKError(QStringLiteral("Unexpected error"), QStringLiteral(__FILE__), __LINE__);
        failed = true;
    }
    QMutexLocker lock(&shared->mutex);
    shared->error = error;
    shared->failed = failed;
    shared->done = true;
    shared->condition.wakeAll();
}
