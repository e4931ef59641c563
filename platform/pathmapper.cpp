#include "platform/pathmapper.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

QString PathMapper::root()
{
    const QString value = QString::fromLocal8Bit(qgetenv("VORN_ROOT"));
    if (value.isEmpty())
        return QString();
    QString absolute = QDir::cleanPath(QFileInfo(value).absoluteFilePath());
    if (absolute == QLatin1String("/"))
        return QString();
    return absolute;
}

QString PathMapper::map(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    if (!path.startsWith(QLatin1Char('/')))
        return path;

    const QString base = root();
    if (base.isEmpty())
        return path;
    // Already a host path below the root (for example a value read back from a mapped file).
    if (path == base || path.startsWith(base + QLatin1Char('/')))
        return path;
    return base + path;
}

void PathMapper::useMappedSystemSettings()
{
    const QString folder = map(QStringLiteral("/etc/xdg"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder);
}
