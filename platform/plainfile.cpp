#include "platform/plainfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace PlainFile {

UniqueFd open(int folder, const QByteArray& name, qint64 maxBytes, struct stat* info, QString* reason, bool* missing)
{
    if (missing)
        *missing = false;
    UniqueFd fd(::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid()) {
        if (errno == ENOENT && missing)
            *missing = true;
        *reason = errno == ELOOP ? QStringLiteral("a link, not followed") : QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    if (::fstat(fd.get(), info) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    if (!S_ISREG(info->st_mode)) {
        *reason = QStringLiteral("not a regular file");
        return {};
    }
    if (info->st_size > maxBytes) {
        *reason = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        return {};
    }
    return fd;
}

bool readAll(int fd, qint64 maxBytes, QByteArray* bytes, QString* reason)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        *reason = file.errorString();
        return false;
    }
    *bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    if (bytes->size() > maxBytes) {
        *reason = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        return false;
    }
    return true;
}

} // namespace PlainFile
