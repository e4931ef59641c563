#include "console/trustedprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
bool ownedByUs(const struct stat& info, uint uid)
{
    return info.st_uid == 0 || info.st_uid == uid;
}

// One folder of the chain; false with the reason when it lets others change what lies below.
bool trustedFolder(const QString& folder, uint uid, QString* reason)
{
    struct stat info{};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *reason = folder + QStringLiteral(" is not a folder");
        return false;
    }
    if (!ownedByUs(info, uid)) {
        *reason = folder + QStringLiteral(" is owned by another user");
        return false;
    }
    const bool othersWrite = info.st_mode & (S_IWGRP | S_IWOTH);
    const bool stickyRoot = info.st_uid == 0 && (info.st_mode & S_ISVTX);
    if (othersWrite && !stickyRoot) {
        *reason = folder + QStringLiteral(" is writable by others");
        return false;
    }
    return true;
}

bool trustedChain(const QString& program, uint uid, QString* reason)
{
    struct stat info{};
    if (::stat(QFile::encodeName(program).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        *reason = program + QStringLiteral(" is not a program file");
        return false;
    }
    if (!ownedByUs(info, uid)) {
        *reason = program + QStringLiteral(" is owned by another user");
        return false;
    }
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        *reason = program + QStringLiteral(" is writable by others");
        return false;
    }
    for (QString folder = QFileInfo(program).path();; folder = QFileInfo(folder).path()) {
        if (!trustedFolder(folder, uid, reason))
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
