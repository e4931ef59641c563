#include "platform/pathmapper.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#ifndef VORN_INSTALL_ROOT
#error "VORN_INSTALL_ROOT names the install prefix; CMake defines it"
#endif

QString PathMapper::installRoot()
{
    return QStringLiteral(VORN_INSTALL_ROOT);
}

QString PathMapper::root()
{
    QString value = QString::fromLocal8Bit(qgetenv("VORN_ROOT"));
    if (value.isEmpty())
        value = installRoot();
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

QString PathMapper::bundleExecutable(const QString& path)
{
    QString bundle = path;
    while (bundle.size() > 1 && bundle.endsWith(QLatin1Char('/')))
        bundle.chop(1);
    const QString suffix = QStringLiteral(".app");
    const QString name = QFileInfo(bundle).fileName();
    if (!name.endsWith(suffix) || name.size() == suffix.size())
        return path;
    return bundle + QStringLiteral("/Contents/MacOS/") + name.left(name.size() - suffix.size());
}

QString PathMapper::bundleOfExecutable(const QString& executable)
{
    const QString name = QFileInfo(executable).fileName();
    const QString tail = QStringLiteral(".app/Contents/MacOS/") + name;
    if (name.isEmpty() || !executable.endsWith(QLatin1Char('/') + name + tail))
        return QString();
    return executable.left(executable.size() - tail.size() + 4);
}

namespace {

QString& runningExecutableOverride()
{
    static QString path;
    return path;
}

} // namespace

QString PathMapper::runningExecutable()
{
    if (!runningExecutableOverride().isEmpty())
        return runningExecutableOverride();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

void PathMapper::setRunningExecutable(const QString& path)
{
    runningExecutableOverride() = path;
}

void PathMapper::useMappedSystemSettings()
{
    const QString folder = map(QStringLiteral("/etc/xdg"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder);
}
