#include "vorn-tuio/framethread.h"

#include "vorn-tuio/tuiothreadworker.h"

namespace vorntuio {

FrameThread::FrameThread(TouchRouting& routing)
    : theWorker(std::make_unique<TUIOThreadWorker>(routing))
{
    theThread.setObjectName(QStringLiteral("TUIO frame thread"));
    theWorker->moveToThread(&theThread);
    QObject::connect(&theThread, &QThread::started, theWorker.get(), &TUIOThreadWorker::process);
    // Direct: the thread ends without the owner's event loop, which may have ended already.
    QObject::connect(theWorker.get(), &TUIOThreadWorker::finished, &theThread, &QThread::quit, Qt::DirectConnection);
}

FrameThread::~FrameThread()
{
    stop();
}

void FrameThread::start()
{
    theThread.start(QThread::InheritPriority);
}

void FrameThread::stop()
{
    if (!theThread.isRunning())
        return;
    theWorker->stop();
    theThread.wait();
}

} // namespace vorntuio
