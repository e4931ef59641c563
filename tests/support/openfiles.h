#pragma once

// What a process holds open, as /proc lists it: for tests that must show a file was never opened,
// or that a process writes into a folder no more.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// How many descriptors of the file (links resolved) the process holds; pid 0 is this process.
inline int OpenCount(const QString& path, qint64 pid = 0)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(pid ? QStringLiteral("/proc/%1/fd").arg(pid) : QStringLiteral("/proc/self/fd"));
    int count = 0;
    for (const QString& fd : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot))
        count += !target.isEmpty() && QFileInfo(descriptors.filePath(fd)).symLinkTarget() == target;
    return count;
}

// The targets of the process's descriptors; a removed file ends in " (deleted)".
inline QStringList OpenFiles(qint64 pid)
{
    QStringList files;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& descriptor : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        files << QFile::symLinkTarget(folder + QLatin1Char('/') + descriptor);
    return files;
}

// Those of its open files that lie inside the folder.
inline QStringList OpenInside(qint64 pid, const QString& folder)
{
    QStringList inside;
    for (const QString& file : OpenFiles(pid)) {
        if (file.startsWith(folder + QLatin1Char('/')))
            inside << file;
    }
    return inside;
}
