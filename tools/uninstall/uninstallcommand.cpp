#include "tools/uninstall/uninstallcommand.h"

#include "platform/commandrunner.h"
#include "platform/pathmapper.h"
#include "platform/saferemoval.h"
#include "platform/trustedpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {
bool remove(const QStringList& arguments)
{
    const bool recursive = arguments.value(0) == QLatin1String("-rf");
    bool all = true;
    for (int i = recursive ? 1 : 0; i < arguments.size(); ++i) {
        const QString path = PathMapper::map(arguments.at(i));
        QString reason;
        if (!SafeRemoval::remove(path, recursive ? SafeRemoval::Tree : SafeRemoval::FileOrLink, &reason)) {
            qWarning("VORN Uninstall: could not remove %s: %s", qPrintable(path), qPrintable(reason));
            all = false;
        }
    }
    return all;
}

// Folders an install made, gone only when nothing else is left in them; a folder still holding
// something, or reached through a link, stays without counting as left behind. A suite installed
// into the real root shares its folders (/usr/local/bin) with the system, which keeps them.
void removeEmptyFolders(const QStringList& folders)
{
    if (PathMapper::root().isEmpty())
        return;
    for (const QString& folder : folders) {
        const QString path = PathMapper::map(folder);
        if (QFileInfo(path).canonicalFilePath() == QDir::cleanPath(path))
            ::rmdir(QFile::encodeName(path).constData());
    }
}

// A name alone is a system program; a path is one of the suite's, under the root.
QString hostProgram(const QString& program)
{
    return program.contains(QLatin1Char('/')) ? PathMapper::map(program) : TrustedPath::systemProgram(program);
}
}

bool runUninstallCommand(const UninstallCommand& command)
{
    if (command.program == QLatin1String("rm"))
        return remove(command.arguments);
    if (command.program == QLatin1String("rmdir")) {
        removeEmptyFolders(command.arguments);
        return true;
    }
    const QString program = hostProgram(command.program);
    if (program.isEmpty() || !QFileInfo::exists(program))
        return true;
    // Run as root: anything another user could have put or changed on the way stays unstarted.
    QString reason;
    if (!TrustedPath::isTrustedProgram(program, ::geteuid(), &reason)) {
        qWarning("VORN Uninstall: not running %s: %s", qPrintable(program), qPrintable(reason));
        return false;
    }
    CommandRunner::instance().run(program, command.arguments);
    return true;
}
