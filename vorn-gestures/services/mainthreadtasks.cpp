#include "vorn-gestures/services/mainthreadtasks.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

void runInMainThread(std::function<void()> work)
{
    auto* timer = new QTimer; // deletes itself once it fired
    timer->setInterval(0);
    timer->setSingleShot(true);
    timer->moveToThread(QCoreApplication::instance()->thread());
    QObject::connect(timer, &QTimer::timeout, timer, &QObject::deleteLater, Qt::DirectConnection);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(work), Qt::DirectConnection);
    QMetaObject::invokeMethod(timer, "start", Qt::AutoConnection);
}

void executeInSeparateThread(std::function<void()> work)
{
    QThreadPool::globalInstance()->start(new QtRunnableTask(std::move(work)), 0);
}

QtRunnableTask::QtRunnableTask(std::function<void()> work)
    : theWork(std::move(work))
{
}

void QtRunnableTask::run()
{
    theWork();
}
