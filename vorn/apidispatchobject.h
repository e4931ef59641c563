#pragma once

// The hand-over of one verb from a dispatch thread to the primary thread. Run posts the work to
// the application object's thread and blocks, without a time limit, until it has run there; an
// error raised there is raised again on the dispatch thread with the same message.
//
// The state both threads touch lives in a shared block, so the dispatch thread may return (and
// drop its stack) as soon as it is woken, whatever the primary thread still does afterwards.

#include "evk/evkcommon/evkerror.h"

#include <QMutex>
#include <QWaitCondition>

#include <memory>

class VORNMessageDispatcher;

class ApiDispatchObject
{
public:
    explicit ApiDispatchObject(VORNMessageDispatcher& dispatcher);

    // Throws the verb's error; true otherwise.
    bool Run();

private:
    struct Shared
    {
        QMutex mutex;
        QWaitCondition condition;
        bool done = false;
        bool failed = false;
        EVKError error;
    };

    // On the primary thread.
    static void OnRun(VORNMessageDispatcher* dispatcher, void* threadId, const std::shared_ptr<Shared>& shared);

    VORNMessageDispatcher& theDispatcher;
    void* const theThreadId;
};
