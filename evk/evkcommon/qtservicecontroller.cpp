#include "evk/evkcommon/qtservicecontroller.h"

#include "evk/evkcommon/qtservice_p.h"
#include "evk/evkcommon/qtunixsocket.h"
#include "platform/commandrunner.h"
#include "platform/pathmapper.h"
#include "platform/useridentity.h"

#include <QSettings>

#include <cstdio>
#include <memory>

namespace {
const QString kServicesGroup = QStringLiteral("services");

// The installation record: the system-wide settings of "QtSoftware", kept inside $VORN_ROOT.
std::unique_ptr<QSettings> installationSettings()
{
    PathMapper::useMappedSystemSettings();
    return std::make_unique<QSettings>(QSettings::SystemScope, QStringLiteral("QtSoftware"));
}

QString recordValue(const QString& name, const QString& key)
{
    return installationSettings()->value(kServicesGroup + QLatin1Char('/') + name + QLatin1Char('/') + key).toString();
}
}

QString encodeName(const QString& name)
{
    static const QString legal = QStringLiteral("abcdefghijklmnopqrstuvwxyz1234567890");
    QString encoded;
    for (const QChar c : name.toLower()) {
        if (legal.contains(c))
            encoded += c;
    }
    return encoded;
}

QString socketPath(const QString& name)
{
    return PathMapper::map(QStringLiteral("/var/tmp/") + encodeName(name) + QLatin1Char('.') +
                           UserIdentity::instance().currentUserName());
}

bool sendCmd(const QString& name, const QString& command)
{
    QtUnixSocket socket;
    if (!socket.connectTo(socketPath(name)))
        return false;
    socket.write((command + QStringLiteral("\r\n")).toLatin1());
    socket.flush();
    socket.waitForReadyRead(-1);
    QByteArray reply = socket.readAll();
    const int nul = reply.indexOf('\0');
    if (nul >= 0)
        reply.truncate(nul);
    socket.close();
    return QString::fromLatin1(reply) == QLatin1String("true");
}

QtServiceController::QtServiceController(const QString& name)
    : theName(name)
{
}

QtServiceController::~QtServiceController() = default;

QString QtServiceController::serviceName() const
{
    return theName;
}

bool QtServiceController::isInstalled() const
{
    auto settings = installationSettings();
    settings->beginGroup(kServicesGroup);
    return settings->childGroups().contains(theName, Qt::CaseSensitive);
}

bool QtServiceController::isRunning() const
{
    QtUnixSocket socket;
    if (!socket.connectTo(socketPath(theName)))
        return false;
    socket.close();
    return true;
}

QString QtServiceController::serviceDescription() const
{
    return recordValue(theName, QStringLiteral("description"));
}

QString QtServiceController::serviceFilePath() const
{
    return recordValue(theName, QStringLiteral("path"));
}

QtServiceController::StartupType QtServiceController::startupType() const
{
    return StartupType(recordValue(theName, QStringLiteral("startupType")).toInt());
}

bool QtServiceController::install(const QString& serviceFilePath, const QString& account, const QString& password)
{
    const CommandResult result =
        CommandRunner::instance().run(serviceFilePath, {QStringLiteral("-i"), account, password}, -1);
    return result.succeeded();
}

bool QtServiceController::uninstall()
{
    auto settings = installationSettings();
    settings->beginGroup(kServicesGroup);
    settings->remove(theName);
    settings->endGroup();
    settings->sync();
    if (settings->status() == QSettings::AccessError) {
        std::fprintf(stderr, "Cannot uninstall \"%s\". Cannot write to: %s. Check permissions.\n",
                     theName.toLatin1().constData(), settings->fileName().toLatin1().constData());
    }
    return settings->status() == QSettings::NoError;
}

bool QtServiceController::start(const QStringList& arguments)
{
    if (!isInstalled() || isRunning())
        return false;
    return CommandRunner::instance().startDetached(serviceFilePath(), arguments);
}

bool QtServiceController::start()
{
    return start(QStringList());
}

bool QtServiceController::stop()
{
    return sendCmd(theName, QStringLiteral("terminate"));
}

bool QtServiceController::pause()
{
    return sendCmd(theName, QStringLiteral("pause"));
}

bool QtServiceController::resume()
{
    return sendCmd(theName, QStringLiteral("resume"));
}

bool QtServiceController::sendCommand(int code)
{
    return sendCmd(theName, QStringLiteral("num:") + QString::number(code));
}
