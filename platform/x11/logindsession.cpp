#include "platform/x11/logindsession.h"

#include "platform/dbusproperty.h"
#include "platform/workspace.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcSession, "vorn.platform.session", QtWarningMsg)

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}

LogindSession::LogindSession(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , theBus(bus)
{
    if (!theBus.isConnected()) {
        qCDebug(lcSession) << "no bus: the session counts as active";
        return;
    }
    thePath = findSession();
    if (thePath.isEmpty())
        return;
    // Connected before the first reading, so no change falls between the two.
    theBus.connect(kService, thePath, kProperties, QStringLiteral("PropertiesChanged"), this,
                   SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    bool active = true;
    if (readActive(&active))
        theActive.store(active);
}

QString LogindSession::findSession()
{
    QDBusMessage byPid = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, QStringLiteral("GetSessionByPID"));
    byPid << quint32(::getpid());
    QDBusMessage reply = theBus.call(byPid, QDBus::Block, kCallTimeoutMs);
    // A program started by the user's service manager lies outside the session's processes:
    // the session the login named, else logind's own choice for this user.
    if (reply.type() != QDBusMessage::ReplyMessage && reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")) {
        QString id = QString::fromLocal8Bit(qgetenv("XDG_SESSION_ID"));
        if (id.isEmpty())
            id = QStringLiteral("auto");
        QDBusMessage byId = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, QStringLiteral("GetSession"));
        byId << id;
        reply = theBus.call(byId, QDBus::Block, kCallTimeoutMs);
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1
        || !reply.arguments().first().canConvert<QDBusObjectPath>()) {
        qCDebug(lcSession) << "no logind session:" << reply.errorName() << reply.errorMessage()
                           << "- the session counts as active";
        return QString();
    }
    return reply.arguments().first().value<QDBusObjectPath>().path();
}

bool LogindSession::readActive(bool* active)
{
    QVariant value;
    QString error;
    if (!readDbusProperty(theBus, kService, thePath, kSession, QStringLiteral("Active"), kCallTimeoutMs, &value, &error)) {
        qCWarning(lcSession) << "cannot read the session's Active property:" << error;
        return false;
    }
    if (value.type() != QVariant::Bool)
        return false;
    *active = value.toBool();
    return true;
}

void LogindSession::setActive(bool active)
{
    if (theActive.exchange(active) == active)
        return;
    Workspace::postSessionNotice(active);
}

void LogindSession::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                      const QStringList& invalidated)
{
    if (interface != kSession)
        return;
    const auto value = changed.constFind(QStringLiteral("Active"));
    if (value != changed.constEnd()) {
        if (value->type() == QVariant::Bool)
            setActive(value->toBool());
        return;
    }
    bool active = true;
    if (invalidated.contains(QStringLiteral("Active")) && readActive(&active))
        setActive(active);
}
