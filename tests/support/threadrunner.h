#pragma once

// Runs functions on a thread of the test's own, one at a time, and waits for each. The function
// reaches the thread through a member, not through a queued functor, so that the hand-over is
// ordered for ThreadSanitizer as well.

#include <QMutex>
#include <QObject>
#include <QThread>

#include <functional>

class ThreadRunner : public QObject
{
    Q_OBJECT
public:
    // Starts the thread, named for logs and sanitizer reports.
    explicit ThreadRunner(const QString& name);
    // Ends the thread; the runner itself goes with it.
    ~ThreadRunner() override;

    void run(const std::function<void()>& function);

private slots:
    void runPending();

private:
    QThread theThread;
    QMutex theMutex;
    const std::function<void()>* thePending = nullptr;
};
