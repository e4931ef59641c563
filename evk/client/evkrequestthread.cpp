#include "evk/client/evkrequestthread.h"

#include "evk/client/evkrequest.h"

EVKRequestThread::EVKRequestThread()
    : theRunning(false)
{
    setObjectName(QStringLiteral("EVKRequestThread"));
}

EVKRequestThread::~EVKRequestThread() = default;

void EVKRequestThread::run()
{
    EVKRequest::thread_with_exceptions();
}
