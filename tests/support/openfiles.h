#pragma once

// What a process holds open, as /proc lists it: for tests that must show a file was never opened.

#include <QDir>
#include <QFileInfo>
#include <QString>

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
