#include "console/trustedprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
// One entry of the chain: the program file or a folder above it; false with the reason when it
// lets another user change what is started.
bool trustedEntry(const QString& path, bool folder, uint uid, QString* reason)
{
    struct stat info{};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    if (!exists || (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))) {
        *reason = path + (folder ? QStringLiteral(" is not a folder") : QStringLiteral(" is not a program file"));
        return false;
    }
    if (info.st_uid != 0 && info.st_uid != uid) {
        *reason = path + QStringLiteral(" is owned by another user");
        return false;
    }
    // No one else can replace what lies in a folder of root's with the sticky bit.
    const bool othersWrite = info.st_mode & (S_IWGRP | S_IWOTH);
    const bool stickyRootFolder = folder && info.st_uid == 0 && (info.st_mode & S_ISVTX);
    if (othersWrite && !stickyRootFolder) {
        *reason = path + QStringLiteral(" is writable by others");
        return false;
    }
    return true;
}

bool trustedChain(const QString& program, uint uid, QString* reason)
{
    if (!trustedEntry(program, false, uid, reason))
        return false;
    for (QString folder = QFileInfo(program).path();; folder = QFileInfo(folder).path()) {
        if (!trustedEntry(folder, true, uid, reason))
            return false;
        if (folder == QLatin1String("/"))
            return true;
    }
}
}

bool isTrustedProgram(const QString& path, uint uid, QString* reason)
{
    QString ignored;
    if (!reason)
        reason = &ignored;
    const QString named = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!trustedChain(named, uid, reason))
        return false;
    const QString resolved = QFileInfo(named).canonicalFilePath();
    return resolved == named || trustedChain(resolved, uid, reason);
}
