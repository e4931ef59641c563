#include "vorn-gestures/services/mousetrackingthreadhelper.h"

#include "appkit/cursorhiding/cursorhiding.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

void MouseTrackingThreadHelper::runThread()
{
    createEventTaps();
    QTimer check;
    check.setInterval(vorntuio::cursorHidingTiming().checkThreadMs.load());
    connect(&check, &QTimer::timeout, this, &MouseTrackingThreadHelper::checkThread);
    check.start();
    QEventLoop loop;
    loop.exec();
    finishThread();
}

void MouseTrackingThreadHelper::checkThread()
{
    QThread* current = QThread::currentThread();
    if (current->isInterruptionRequested()) {
        current->exit();
        return;
    }
    if (!areEventTapsCreated())
        createEventTaps();
}
