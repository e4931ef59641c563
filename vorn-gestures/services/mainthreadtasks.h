#pragma once

// Moving work between threads: later in the application's main thread, or once on the global
// thread pool.

#include <QRunnable>

#include <functional>

// Runs work once in the application's thread at a later turn of its event loop, never inside the
// call, from any thread.
void runInMainThread(std::function<void()> work);
// Runs work once on the global thread pool.
void executeInSeparateThread(std::function<void()> work);

// A pool task holding one function (the pool deletes it after it ran); an empty function throws
// std::bad_function_call when run.
class QtRunnableTask : public QRunnable
{
public:
    explicit QtRunnableTask(std::function<void()> work);
    void run() override;

private:
    std::function<void()> theWork;
};
