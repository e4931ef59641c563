#include "evk/evkcommon/evkprimarythread.h"

#include "evk/evkcommon/evkassert.h"

#include <QThread>

#include <atomic>

namespace {
// Written once by EVKInit, read from every thread.
std::atomic<Qt::HANDLE> thePrimaryThread{nullptr};
}

void EVKSetPrimaryThread()
{
    thePrimaryThread = QThread::currentThreadId();
}

bool EVKIsPrimaryThread()
{
    const Qt::HANDLE primary = thePrimaryThread;
    return primary && QThread::currentThreadId() == primary;
}

void EVKAssertInPrimaryThread()
{
    EVK_ASSERT_AT(thePrimaryThread == QThread::currentThreadId(), "EVKAssertInPrimaryThread", "client/evkmainwindow",
                  __LINE__);
}
