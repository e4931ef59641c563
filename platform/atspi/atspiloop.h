#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

// A GLib main loop on a thread of its own, for libatspi: its D-Bus connection and its event
// listeners run on this loop's context, and so does every libatspi call, since libatspi's caches
// are not thread-safe. Qt's own main loop (which may be GLib's default context) is left alone,
// and no caller's thread ever runs the library.
class AtspiLoop
{
public:
    AtspiLoop();
    ~AtspiLoop();

    AtspiLoop(const AtspiLoop&) = delete;
    AtspiLoop& operator=(const AtspiLoop&) = delete;

    // Runs task on the loop's thread and waits up to waitMs for it; false when it did not finish
    // in time (it then runs or finishes later, so it must hold only copies). Called on the loop's
    // thread, it runs at once.
    bool run(std::function<void()> task, int waitMs);
    // As run, for a task with a result; *result stays as it was when it did not finish in time.
    template <class Result>
    bool call(std::function<Result()> task, int waitMs, Result* result)
    {
        auto out = std::make_shared<Result>(*result);
        if (!run([task = std::move(task), out] { *out = task(); }, waitMs))
            return false;
        *result = *out;
        return true;
    }

    bool onLoopThread() const { return std::this_thread::get_id() == theThread.get_id(); }
    GMainContext* context() const { return theContext; }

private:
    GMainContext* theContext = nullptr;
    GMainLoop* theLoop = nullptr;
    std::thread theThread;
};
