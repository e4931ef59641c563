#include "tools/installermessage/installerlogfollower.h"

#include <QFile>
#include <QTextCodec>
#include <QTextDecoder>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const qint64 kChunkBytes = 64 * 1024;

// Reads from offset on until the end or limit bytes; false on a read error.
bool readFrom(int fd, qint64 offset, qint64 limit, QByteArray& bytes)
{
    bytes.clear();
    char chunk[kChunkBytes];
    while (bytes.size() < limit) {
        const ssize_t got = ::pread(fd, chunk, size_t(std::min(kChunkBytes, limit - bytes.size())), off_t(offset + bytes.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(chunk, int(got));
    }
    return true;
}
}

InstallerLogFollower::InstallerLogFollower(const QString& path, qint64 offset)
    : thePath(path)
    , theOffset(offset)
    , theDecoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
{
}

InstallerLogFollower::~InstallerLogFollower() = default;

bool InstallerLogFollower::open()
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for good.
    UniqueFd log(::open(QFile::encodeName(thePath).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat info{};
    if (!log.isValid() || ::fstat(log.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    theLog = std::move(log);
    theDevice = info.st_dev;
    theInode = info.st_ino;
    thePermissions = info.st_mode & 07777;
    return true;
}

bool InstallerLogFollower::readWhole(QByteArray& log) const
{
    struct stat info{};
    if (!theLog.isValid() || ::fstat(theLog.get(), &info) != 0 || info.st_size > kMaxReadBytes)
        return false;
    return readFrom(theLog.get(), 0, kMaxReadBytes, log);
}

qint64 InstallerLogFollower::readInto(QString& text)
{
    QByteArray chunk;
    if (!theLog.isValid() || !readFrom(theLog.get(), theOffset, kMaxReadBytes, chunk))
        return 0;
    // The decoder keeps an incomplete sequence at the chunk's end until the next chunk.
    text += theDecoder->toUnicode(chunk);
    theOffset += chunk.size();
    return chunk.size();
}

bool InstallerLogFollower::replaced() const
{
    struct stat info{};
    if (::lstat(QFile::encodeName(thePath).constData(), &info) != 0)
        return false;
    return info.st_dev != theDevice || info.st_ino != theInode;
}
