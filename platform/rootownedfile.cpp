#include "platform/rootownedfile.h"

#include "platform/uniquefd.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RootOwnedFile::Read(const QString& path, QByteArray& bytes, QString& refusal, qint64 limit, bool* missing)
{
    refusal.clear();
    if (missing)
        *missing = false;
    // Not blocking: a pipe put in the file's place would hold the open.
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isValid()) {
        if (errno == ELOOP)
            refusal = QStringLiteral("it is a symbolic link");
        else if (missing)
            *missing = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    // The checks look at the file that is open, not at whatever the path names afterwards.
    struct stat info{};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        refusal = QStringLiteral("not a regular file");
    else if (info.st_uid != 0)
        refusal = QStringLiteral("not owned by root");
    else if (info.st_mode & (S_IWGRP | S_IWOTH))
        refusal = QStringLiteral("writable by others than root");
    else if (limit >= 0 && info.st_size > limit)
        refusal = QStringLiteral("larger than %1 bytes").arg(limit);
    if (!refusal.isEmpty())
        return false;
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    fd.release();
    // The size may have grown since fstat: the read is bounded all the same.
    bytes = limit >= 0 ? file.read(limit + 1) : file.readAll();
    if (limit >= 0 && bytes.size() > limit) {
        bytes.clear();
        refusal = QStringLiteral("larger than %1 bytes").arg(limit);
        return false;
    }
    return true;
}
