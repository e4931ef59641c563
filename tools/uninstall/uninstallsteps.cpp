#include "tools/uninstall/uninstallsteps.h"
#include "tools/uninstall/installedfiles.h"

#include <QFileInfo>

#include <algorithm>

namespace {
UninstallCommand run(const char* program, QStringList arguments = QStringList())
{
    return {QString::fromUtf8(program), arguments};
}

UninstallCommand removeTree(const char* path)
{
    return {QStringLiteral("rm"), {QStringLiteral("-rf"), QString::fromUtf8(path)}};
}

UninstallCommand removeFile(const char* path)
{
    return {QStringLiteral("rm"), {QString::fromUtf8(path)}};
}

// The launchd jobs and their processes go twice: once to stop what runs, and again after the job
// files are gone, in case launchd restarted one in between. killall is named alone: the system's
// own is run, never one under the root.
QList<UninstallCommand> killSuiteProcesses()
{
    return {run("killall", {"VORN Daemon"}), run("killall", {"VORN Test"}), run("killall", {"vorn"})};
}
}

QList<UninstallCommand> uninstallStep(int progress)
{
    switch (progress) {
    case 0:
        return {run("/usr/local/bin/vornutils", {"unload"})};
    case 10:
        return QList<UninstallCommand>{run("/usr/local/bin/vornprocesses", {"stop", "--all-users"}),
                                       run("/usr/local/bin/vornprocesses", {"stop", "-d"}),
                                       run("/usr/local/bin/vornprocesses", {"stop", "-a"})}
            + killSuiteProcesses();
    case 20:
        return {run("/Applications/Utilities/VORN TUIO.app/Contents/MacOS/VORN TUIO", {"-uninstall"}),
                run("/Applications/Utilities/VORN Gestures.app/Contents/MacOS/VORN Gestures", {"-uninstall"}),
                run("/Applications/Utilities/Skylin Multi-touch.app/Contents/MacOS/Skylin Multi-touch", {"-uninstall"})};
    case 70:
        return {removeTree("/Applications/Utilities/VORN Calibrate.app"),
                removeTree("/Applications/Utilities/VORN Test.app"),
                removeTree("/Applications/Utilities/VORN Console.app"),
                removeTree("/Applications/Utilities/VORN Uninstall.app"),
                removeFile("/usr/local/bin/vornutils"),
                removeTree("/Applications/Utilities/VORN Annotate.app"),
                removeTree("/Applications/Utilities/VORN Gestures.app"),
                removeTree("/Applications/Utilities/Skylin Multi-touch.app"),
                removeTree("/Applications/Utilities/VORN TUIO.app"),
                removeTree("/Library/PreferencePanes/Skylin.prefpane")};
    case 90:
        return QList<UninstallCommand>{removeFile("/usr/local/bin/vornprocesses"),
                                       removeFile("/Library/LaunchDaemons/com.brellin.vorn.plist"),
                                       removeFile("/Library/LaunchAgents/com.brellin.vorndaemon.plist")}
            + killSuiteProcesses();
    default:
        return {};
    }
}

namespace {
// The folders that held the listed files, deepest first; the root itself is never among them.
QStringList foldersOf(const QStringList& files)
{
    QStringList folders;
    for (const QString& file : files) {
        for (QString folder = QFileInfo(file).path(); folder != QLatin1String("/"); folder = QFileInfo(folder).path()) {
            if (!folders.contains(folder))
                folders << folder;
        }
    }
    std::stable_sort(folders.begin(), folders.end(),
                     [](const QString& a, const QString& b) { return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/')); });
    return folders;
}
}

QList<UninstallCommand> finalRemovals()
{
    // What this host's install laid besides the bundles and folders below (the library, the
    // service unit, autostart and menu entries, icons, man pages); the list is read before the
    // support folder that holds it goes.
    QString refusal;
    const QStringList installed = InstalledFiles::read(&refusal);
    if (!refusal.isEmpty())
        qWarning("VORN Uninstall: not using the install's list: %s; only the fixed removals run, what it lists stays",
                 qPrintable(refusal));
    QList<UninstallCommand> removals;
    if (!installed.isEmpty())
        removals << UninstallCommand{QStringLiteral("rm"), installed};
    removals << partRemovals();
    if (!installed.isEmpty())
        removals << UninstallCommand{QStringLiteral("rmdir"), foldersOf(installed)};
    return removals;
}

QList<UninstallCommand> partRemovals()
{
    return {removeTree("/Library/Application Support/VORN"),
            removeTree("/Library/Preferences/vorn"),
            removeFile("/Library/LaunchDaemons/com.brellin.vorn.plist"),
            removeFile("/Library/LaunchAgents/com.brellin.vorndaemon.plist"),
            removeTree("/System/Library/Extensions/hxvornmxhid.kext"),
            removeTree("/System/Library/Extensions/vorn.kext"),
            removeTree("/Library/Extensions/hxvornmxhid.kext"),
            removeTree("/Library/Extensions/vorn.kext"),
            removeFile("/usr/local/lib/libvornapi.1.dylib"),
            removeFile("/usr/local/lib/libvornapi.1.0.dylib"),
            removeFile("/usr/local/lib/libvornapi.1.0.0.dylib")};
}
