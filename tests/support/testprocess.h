#pragma once

// A program a test runs through QProcess that ends with the test, however the test ends: a test
// that fails cleanly stops its programs, but one that dies (a crash, exit() from a library) would
// leave them running. The child asks for SIGKILL when its parent goes (PR_SET_PDEATHSIG; QProcess
// forks on the calling thread, the test's main thread).

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

class TestProcess : public QProcess
{
public:
    using QProcess::QProcess;

protected:
    void setupChildProcess() override
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have died between the fork and the request.
        if (getppid() != theParent)
            _exit(127);
    }

private:
    const pid_t theParent = getpid();
};
