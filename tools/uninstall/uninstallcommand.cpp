#include "tools/uninstall/uninstallcommand.h"

#include "platform/commandrunner.h"
#include "platform/pathmapper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Whether the path names something, a dangling link included.
bool pathExists(const QFileInfo& info)
{
    return info.exists() || info.isSymLink();
}

// "rm -rf path": a folder with all it holds, or a single file or link. Links found inside a
// folder are removed, not followed (QDir::removeRecursively).
bool removeTree(const QString& path)
{
    const QFileInfo info(path);
    if (!pathExists(info))
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// "rm path": a file or a link; a folder stays.
bool removeFile(const QString& path)
{
    const QFileInfo info(path);
    if (!pathExists(info))
        return true;
    if (info.isDir() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

void remove(const QStringList& arguments)
{
    const bool recursive = arguments.value(0) == QLatin1String("-rf");
    for (int i = recursive ? 1 : 0; i < arguments.size(); ++i) {
        const QString path = PathMapper::map(arguments.at(i));
        const bool removed = recursive ? removeTree(path) : removeFile(path);
        if (!removed)
            qWarning("VORN Uninstall: could not remove %s", qPrintable(path));
    }
}
}

void runUninstallCommand(const UninstallCommand& command)
{
    if (command.program == QLatin1String("rm")) {
        remove(command.arguments);
        return;
    }
    CommandRunner::instance().run(PathMapper::map(command.program), command.arguments);
}
