#include "vorn-gestures/services/notificationcenterwatch.h"

#include <QCoreApplication>
#include <QMetaObject>

void InvokeNotificationCenter(std::function<void()> closed)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (closed && application)
        QMetaObject::invokeMethod(application, std::move(closed), Qt::QueuedConnection);
}
