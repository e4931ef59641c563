#include "utils/utilswait.h"

#include "utils/utilsstate.h"

#include "vornapiinternal.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {
const int kStepMs = 50;
}

bool SleepUnlessInterrupted(int ms)
{
    for (int left = ms; rununtilctrlc; left -= kStepMs) {
        if (left <= 0)
            return true;
        InternalApiSleep(std::min(left, kStepMs));
    }
    return false;
}

void RunUntilCtrlC()
{
    while (rununtilctrlc) {
        QCoreApplication::processEvents();
        InternalApiSleep(1);
    }
}

bool WaitForEnter()
{
    // A blocking read would outlast Ctrl+C: the handler's signal restarts it.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (rununtilctrlc) {
        const int ready = poll(&input, 1, kStepMs);
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready > 0) {
            // A closed or missing input reads as the end: nothing to wait for.
            char character = 0;
            [[maybe_unused]] const ssize_t got = read(STDIN_FILENO, &character, 1);
            return true;
        }
    }
    return false;
}
