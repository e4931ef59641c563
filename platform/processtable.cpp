#include "platform/processtable.h"
#include "platform/platformservice.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Command lines are bounded by the kernel's argument limit; a page count of 32 is plenty.
    return file.read(128 * 1024);
}

// The value after "<key>:" in /proc/<pid>/status; its first field for "Uid" (the real one).
qint64 statusField(const QByteArray& status, const QByteArray& key)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).simplified().split(' ').value(0).toLongLong();
    }
    return 0;
}
}

QList<ProcessInfo> ProcessTable::processes() const
{
    QList<ProcessInfo> table;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString folder = QStringLiteral("/proc/") + entry;
        const QByteArray comm = readSmallFile(folder + QStringLiteral("/comm")).trimmed();
        if (comm.isEmpty())
            continue; // gone, or not readable
        QByteArray cmdline = readSmallFile(folder + QStringLiteral("/cmdline"));
        while (cmdline.endsWith('\0'))
            cmdline.chop(1);
        cmdline.replace('\0', ' ');

        const QByteArray status = readSmallFile(folder + QStringLiteral("/status"));
        if (status.isEmpty())
            continue; // gone meanwhile

        ProcessInfo info;
        info.pid = pid;
        info.realUid = uint(statusField(status, "Uid"));
        info.parentPid = statusField(status, "PPid");
        info.name = QString::fromLocal8Bit(comm);
        info.commandLine = cmdline.isEmpty() ? QLatin1Char('[') + info.name + QLatin1Char(']')
                                             : QString::fromLocal8Bit(cmdline);
        table.append(info);
    }
    std::sort(table.begin(), table.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return table;
}

bool ProcessTable::isRunning(qint64 pid) const
{
    const QList<ProcessInfo> table = processes();
    return std::any_of(table.begin(), table.end(), [pid](const ProcessInfo& p) { return p.pid == pid; });
}

bool ProcessTable::commandNameMatches(const QString& commandName, const QString& name)
{
    return commandName.left(kCommandNameLength) == name.left(kCommandNameLength);
}

ProcessTable& ProcessTable::instance()
{
    return PlatformService<ProcessTable>::get();
}

void ProcessTable::setInstance(ProcessTable* fake)
{
    PlatformService<ProcessTable>::set(fake);
}
