#pragma once

// A child process that runs as another user when given a uid (the test itself runs as root);
// its group becomes the uid's number too. It ends with the test (testprocess.h).

#include "testprocess.h"

#include <unistd.h>

class UserProcess : public TestProcess
{
public:
    // -1: the test's own user.
    void setUser(int uid) { theUid = uid; }

protected:
    void setupChildProcess() override
    {
        // Before the user changes: the death signal is kept across it.
        TestProcess::setupChildProcess();
        if (theUid >= 0 && (setgid(gid_t(theUid)) != 0 || setuid(uid_t(theUid)) != 0))
            _exit(99);
    }

private:
    int theUid = -1;
};
