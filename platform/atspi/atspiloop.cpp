#include "platform/atspi/atspiloop.h"

#include <glib.h>

#include <chrono>

namespace {
struct Task
{
    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

gboolean runTask(gpointer data)
{
    auto* task = static_cast<std::shared_ptr<Task>*>(data);
    (*task)->work();
    {
        std::lock_guard<std::mutex> lock((*task)->mutex);
        (*task)->done = true;
    }
    (*task)->finished.notify_all();
    return G_SOURCE_REMOVE;
}

void dropTask(gpointer data)
{
    delete static_cast<std::shared_ptr<Task>*>(data);
}
}

AtspiLoop::AtspiLoop()
    : theContext(g_main_context_new())
    , theLoop(g_main_loop_new(theContext, FALSE))
{
    theThread = std::thread([this] {
        g_main_context_push_thread_default(theContext);
        g_main_loop_run(theLoop);
        g_main_context_pop_thread_default(theContext);
    });
}

AtspiLoop::~AtspiLoop()
{
    // Quit from inside the loop, so that a loop not yet running does not miss it.
    run([this] { g_main_loop_quit(theLoop); }, 0);
    theThread.join();
    g_main_loop_unref(theLoop);
    g_main_context_unref(theContext);
}

bool AtspiLoop::run(std::function<void()> work, int waitMs)
{
    if (onLoopThread()) {
        work();
        return true;
    }
    auto task = std::make_shared<Task>();
    task->work = std::move(work);
    g_main_context_invoke_full(theContext, G_PRIORITY_DEFAULT, runTask, new std::shared_ptr<Task>(task), dropTask);
    std::unique_lock<std::mutex> lock(task->mutex);
    return task->finished.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return task->done; });
}
