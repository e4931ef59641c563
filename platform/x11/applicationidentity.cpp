#include "platform/x11/applicationidentity.h"

#include "platform/desktopentries.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 kMaxCommBytes = 64;
}

QString executableOfProcess(qint64 pid, bool* fullPath)
{
    *fullPath = false;
    if (pid <= 0)
        return QString();
    const QString folder = QStringLiteral("/proc/%1").arg(pid);
    QString executable = QFileInfo(folder + QLatin1String("/exe")).symLinkTarget();
    // A program replaced on disk while it runs (an upgrade) is still that program.
    if (executable.endsWith(QLatin1String(" (deleted)")))
        executable.chop(int(qstrlen(" (deleted)")));
    if (!executable.isEmpty()) {
        *fullPath = true;
        return executable;
    }
    // Another user's process hides its executable; its name stays readable.
    QFile comm(folder + QLatin1String("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.read(kMaxCommBytes).trimmed());
}

RunningApplication applicationOfWindow(const Ewmh& ewmh, Ewmh::WindowId window)
{
    RunningApplication application;
    long pid = 0;
    bool fullPath = false;
    QString executable;
    if (ewmh.cardinal(window, Ewmh::NetWmPid, &pid) && pid > 0) {
        executable = executableOfProcess(pid, &fullPath);
        if (!executable.isEmpty())
            application.pid = pid;
    }
    if (fullPath)
        application.executablePath = executable;
    const QString windowClass = ewmh.windowClass(window);
    DesktopEntries& entries = DesktopEntries::instance();
    QString id = entries.idForWindowClass(windowClass);
    if (id.isEmpty() && fullPath)
        id = entries.idForExecutable(executable);
    DesktopEntry entry;
    if (!id.isEmpty() && entries.find(id, &entry)) {
        application.bundleIdentifier = id;
        application.name = entry.name;
        return application;
    }
    application.bundleIdentifier = !executable.isEmpty() ? QFileInfo(executable).fileName() : windowClass;
    application.name = application.bundleIdentifier;
    return application;
}
