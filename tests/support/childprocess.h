#pragma once

// A program a test starts beside itself (a window manager, a session bus): started from an argument
// list with extra environment, ended with the test (PR_SET_PDEATHSIG), and stopped by its process
// id, with SIGKILL when it does not end within the bound.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <sys/types.h>

class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program (found on PATH) with its arguments and the environment of this process plus
    // `environment`. Its standard output goes to `outputDescriptor` when that is >= 0 (the child keeps
    // only that descriptor open), else to /dev/null. False with the reason in error().
    bool start(const QString& program, const QList<QByteArray>& arguments,
               const QList<QPair<QByteArray, QByteArray>>& environment = {}, int outputDescriptor = -1);
    // Sends SIGTERM and waits up to the bound, then kills; does nothing when not running.
    void stop(int boundMs = 5000);
    // Kills it at once (SIGKILL, as a crash ends it) and reaps it; does nothing when not running.
    void kill();
    // True while the child has not ended (reaps it when it has).
    bool running();

    pid_t pid() const { return thePid; }
    QString error() const { return theError; }

private:
    pid_t thePid = -1;
    QString theError;
};

// Ends a child of this process by its id: SIGTERM, SIGKILL once the bound passes, then reaps it.
void stopChildProcess(pid_t pid, int boundMs);
