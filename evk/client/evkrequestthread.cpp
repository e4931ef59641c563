/*
 * Runs EVKRequest::thread_with_exceptions on this thread and places a happens-before annotation on
 * the thread object once that call returns.
 */
#include "evk/client/evkrequestthread.h"

#include "evk/client/evkrequest.h"
#include "evk/evkcommon/tsanannotations.h"

EVKRequestThread::EVKRequestThread()
    : theRunning(false)
{
    setObjectName(QStringLiteral("EVKRequestThread"));
}

EVKRequestThread::~EVKRequestThread() = default;

void EVKRequestThread::run()
{
    EVKRequest::thread_with_exceptions();
    EVK_HAPPENS_BEFORE(this);
}
