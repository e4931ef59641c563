#include "platform/logind/logindsession.h"

#include "platform/workspace.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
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
    , theActiveReader(bus, kService, kSession, QStringLiteral("Active"), kCallTimeoutMs,
                      [this](bool ok, const QVariant& value, const QString& error) { activeRead(ok, value, error); })
{
    if (!theBus.isConnected()) {
        qCDebug(lcSession) << "no bus: the session counts as active";
        return;
    }
    askSession(QStringLiteral("GetSessionByPID"), quint32(::getpid()));
}

void LogindSession::askSession(const QString& method, const QVariant& argument)
{
    QDBusMessage request = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, method);
    request << argument;
    const bool byPid = method == QLatin1String("GetSessionByPID");
    auto* watcher = new QDBusPendingCallWatcher(theBus.asyncCall(request, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, byPid](QDBusPendingCallWatcher* call) { sessionAnswered(call, byPid); });
}

void LogindSession::sessionAnswered(QDBusPendingCallWatcher* call, bool byPid)
{
    call->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (!reply.isError()) {
        sessionFound(reply.argumentAt<0>().path());
        return;
    }
    // A program started by the user's service manager lies outside the session's processes:
    // the session the login named, else logind's own choice for this user.
    if (byPid && reply.error().type() != QDBusError::ServiceUnknown) {
        QString id = QString::fromLocal8Bit(qgetenv("XDG_SESSION_ID"));
        if (id.isEmpty())
            id = QStringLiteral("auto");
        askSession(QStringLiteral("GetSession"), id);
        return;
    }
    qCDebug(lcSession) << "no logind session:" << reply.error().name() << reply.error().message()
                       << "- the session counts as active";
}

void LogindSession::sessionFound(const QString& path)
{
    if (path.isEmpty())
        return;
    thePath = path;
    // Connected before the first reading, so no change falls between the two.
    theBus.connect(kService, thePath, kProperties, QStringLiteral("PropertiesChanged"), this,
                   SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    theActiveReader.setPath(thePath);
    theActiveReader.read();
}

void LogindSession::activeRead(bool ok, const QVariant& value, const QString& error)
{
    if (!ok) {
        qCWarning(lcSession) << "cannot read the session's Active property:" << error;
        return;
    }
    if (value.type() == QVariant::Bool)
        setActive(value.toBool());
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
    if (invalidated.contains(QStringLiteral("Active")))
        theActiveReader.read();
}
