#include "platform/atspi/accessibilitybus.h"

#include "platform/dbusproperty.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcBus, "vorn.platform.accessibility", QtWarningMsg)

const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}

AccessibilityBus::State AccessibilityBus::state()
{
    {
        QMutexLocker lock(&theMutex);
        if (theLastRead.isValid() && theLastRead.elapsed() < recheckMs)
            return theState;
    }
    // Asked without the lock: no caller waits on the bus for another's question.
    const State now = read();
    QMutexLocker lock(&theMutex);
    if (now != theState)
        qCDebug(lcBus) << "the accessibility bus is" << (now == On ? "on" : now == Off ? "off" : "absent");
    theState = now;
    theLastRead.start();
    return now;
}

AccessibilityBus::State AccessibilityBus::read()
{
    QVariant enabled;
    if (!readDbusProperty(QDBusConnection::sessionBus(), kService, kPath, kStatus, QStringLiteral("IsEnabled"), timeoutMs,
                          &enabled))
        return Absent;
    return enabled.toBool() ? On : Off;
}

bool AccessibilityBus::enable(QString* error)
{
    QDBusMessage set = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Set"));
    set << kStatus << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(set, QDBus::Block, timeoutMs);
    QMutexLocker lock(&theMutex);
    theLastRead.invalidate();
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    *error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return false;
}
