#pragma once

// The hand-over of one verb from a dispatch thread to the primary thread. Run posts the work to
// the application object's thread and blocks until it has run there; an error raised there is
// raised again on the dispatch thread with the same message. A verb that has not started when
// its dispatch thread is being ended is given up and never runs: the primary thread may be the
// one ending that thread (a peer dropped or reattached, the server stopping), and would otherwise
// wait for a verb that waits for it.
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
    // Waits for a started verb that was not waited for: it uses the dispatcher.
    ~ApiDispatchObject();

    // Throws the verb's error; true otherwise.
    bool Run();
    // Run in two steps, so that the dispatch thread can work meanwhile: Start posts the verb,
    // Wait blocks until it has run (or is given up) and throws its error. Every Start must be
    // followed by its Wait before the dispatcher may go.
    void Start();
    bool Wait();

private:
    struct Shared
    {
        QMutex mutex;
        QWaitCondition condition;
        bool started = false;
        bool givenUp = false;
        bool done = false;
        bool failed = false;
        EVKError error;
    };

    // How often a waiting dispatch thread looks whether it is being ended.
    static const int kEndCheckMs = 50;

    // On the primary thread.
    static void OnRun(VORNMessageDispatcher* dispatcher, void* threadId, const std::shared_ptr<Shared>& shared);

    VORNMessageDispatcher& theDispatcher;
    void* const theThreadId;
    std::shared_ptr<Shared> theShared;
};
