/*
 * Reads a file only if it is a regular one, owned by root and not writable by group or others,
 * checking the open descriptor; a false return with an empty refusal means that opening it failed.
 */
#include "vorn/autoloadfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool AutoloadFile::Read(const QString& path, QByteArray& bytes, QString& refusal)
{
    refusal.clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            refusal = QStringLiteral("it is a symbolic link");
        return false;
    }
    // The checks look at the file that is open, not at whatever the path names afterwards.
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        refusal = QStringLiteral("not a regular file");
    else if (info.st_uid != 0)
        refusal = QStringLiteral("not owned by root");
    else if (info.st_mode & (S_IWGRP | S_IWOTH))
        refusal = QStringLiteral("writable by others than root");
    if (!refusal.isEmpty()) {
        ::close(fd);
        return false;
    }
    QFile file;
    // On success the QFile owns the descriptor and closes it when it goes out of scope; on failure
    // it is still this function's to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    bytes = file.readAll();
    return true;
}
