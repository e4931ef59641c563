#include "api/apipostthread.h"

#include "api/apitrace.h"
#include "api/internalrequest.h"

#include "evk/evkcommon/evkargs.h"

#include <QCoreApplication>

#include <algorithm>

int APIPostThread::theFinishWaitMs = 5000;
std::map<QString, APIPostThread*> APIPostThread::theInstances;
std::vector<APIPostThread*> APIPostThread::theStragglers;
QMutex APIPostThread::theMutex;

namespace {
const char kEntrySeparator = 0x05;
}

APIPostThread::APIPostThread(const QString& target)
    : theTarget(target)
{
    theInstances[target] = this;
    // Its slots run on its own loop from the start: nothing waits for the creating thread.
    moveToThread(this);
    connect(this, &APIPostThread::sigPosted, this, &APIPostThread::OnPosted);
    connect(this, &APIPostThread::sigTerminate, this, &APIPostThread::OnQuit);
    start(QThread::TimeCriticalPriority);
}

APIPostThread::~APIPostThread()
{
    QMutexLocker lock(&theMutex);
    const auto found = theInstances.find(theTarget);
    if (found != theInstances.end() && found->second == this)
        theInstances.erase(found);
}

APIPostThread* APIPostThread::Instance(const QString& target)
{
    QMutexLocker lock(&theMutex);
    const auto found = theInstances.find(target);
    if (found != theInstances.end())
        return found->second;
    return new APIPostThread(target); // deleted by Finish
}

void APIPostThread::Post(const std::vector<QString>& args, bool processEvents)
{
    PostEntry(EVKArgs::AsString(args, kEntrySeparator), processEvents);
}

void APIPostThread::PostEntry(const QString& entry, bool processEvents)
{
    bool first = false;
    {
        QMutexLocker lock(&theMutex);
        first = theQueue.empty();
        theQueue.push_back(entry);
    }
    // One notification per batch: the run it starts takes every entry queued until then.
    if (first)
        emit sigPosted();
    if (processEvents)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void APIPostThread::OnPosted()
{
    std::vector<QString> entries;
    {
        QMutexLocker lock(&theMutex);
        entries.swap(theQueue);
    }
    if (!entries.empty()) {
        std::vector<QString> batch;
        EVKArgs::MakeArg(batch, QStringLiteral("mode"), QStringLiteral("posted"));
        EVKArgs::MakeArg(batch, QStringLiteral("args"), entries);
        QString error;
        // A failed batch is dropped: the touches it held are stale by any retry.
        if (!InternalRequest(theTarget, batch, nullptr, &error))
            ApiTrace() << "Server reports error:" << error;
    }
    bool quit = false;
    {
        QMutexLocker lock(&theMutex);
        quit = theQuitPending;
    }
    if (quit)
        emit sigTerminate();
}

void APIPostThread::OnQuit()
{
    QMutexLocker lock(&theMutex);
    if (theQueue.empty()) {
        quit();
        return;
    }
    // The queue's notification is still ahead of us; its run sends the rest and asks again.
    theQuitPending = true;
}

void APIPostThread::Finish()
{
    for (;;) {
        APIPostThread* thread = nullptr;
        {
            QMutexLocker lock(&theMutex);
            if (theInstances.empty())
                break;
            thread = theInstances.begin()->second;
            // Without the application object (a program's exit) no event reaches the thread and
            // nothing could be sent: its loop is ended directly.
            if (QCoreApplication::instance())
                emit thread->sigTerminate();
            else
                thread->quit();
        }
        const bool ended = thread->wait(theFinishWaitMs);
        QMutexLocker lock(&theMutex);
        theInstances.erase(thread->theTarget);
        if (!ended) {
            ApiTrace() << "APIPostThread: " << thread->theTarget << " still sending; not waited for";
            theStragglers.push_back(thread);
            continue;
        }
        lock.unlock();
        delete thread;
    }
    // Stragglers of this or an earlier close that have ended since.
    std::vector<APIPostThread*> ended;
    {
        QMutexLocker lock(&theMutex);
        const auto running = std::partition(theStragglers.begin(), theStragglers.end(),
                                            [](APIPostThread* thread) { return !thread->isFinished(); });
        ended.assign(running, theStragglers.end());
        theStragglers.erase(running, theStragglers.end());
    }
    for (APIPostThread* thread : ended)
        delete thread;
}
