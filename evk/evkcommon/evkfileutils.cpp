#include "evk/evkcommon/evkfileutils.h"

#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkdatastore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH; // octal 222

// The file opened for reading under an exclusive advisory lock, closed again when done.
class LockedFile
{
public:
    explicit LockedFile(const QString& path)
        : theFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (theFd >= 0 && ::flock(theFd, LOCK_EX) != 0) {
            ::close(theFd);
            theFd = -1;
        }
    }
    ~LockedFile()
    {
        if (theFd >= 0)
            ::close(theFd);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool isOpen() const { return theFd >= 0; }
    bool mode(mode_t& out) const
    {
        struct stat status;
        if (::fstat(theFd, &status) != 0)
            return false;
        out = status.st_mode;
        return true;
    }
    bool setMode(mode_t mode) const { return ::fchmod(theFd, mode & 07777) == 0; }

private:
    int theFd;
};

bool changeWriteBits(const QString& path, bool writeable)
{
    LockedFile file(path);
    mode_t current = 0;
    if (!file.isOpen() || !file.mode(current))
        return false;
    const mode_t wanted = writeable ? (current | kWriteBits) : (current & ~kWriteBits);
    return wanted == current || file.setMode(wanted);
}
}

bool EVKIsFileWriteable(const QString& path)
{
    LockedFile file(path);
    mode_t mode = 0;
    if (!file.isOpen() || !file.mode(mode))
        return false;
    qDebug() << uint(mode);
    qDebug() << uint(kWriteBits);
    return (mode & kWriteBits) != 0;
}

bool EVKSetFileReadOnly(const QString& path)
{
    return changeWriteBits(path, false);
}

bool EVKSetFileWriteable(const QString& path)
{
    return changeWriteBits(path, true);
}

bool EVKRemoveDirAndContents(const QString& path)
{
    const QFileInfo root(path);
    if (root.isSymLink())
        return QFile::remove(path);
    if (!root.exists())
        return true;
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        bool removed;
        if (entry.isSymLink())
            removed = QFile::remove(entry.absoluteFilePath()); // the link, not what it points to
        else if (entry.isDir())
            removed = EVKRemoveDirAndContents(entry.absoluteFilePath());
        else
            removed = EVKSetFileWriteable(entry.absoluteFilePath()) && QFile::remove(entry.absoluteFilePath());
        if (!removed)
            return false;
    }
    return QDir().rmdir(path);
}

void EVKCopyFolder(const QString& source, const QString& destination)
{
    QDir().mkpath(destination);
    const QDir from(source);
    for (const QString& name : from.entryList(QDir::Files))
        QFile::copy(ConcatNativePath(source, name), ConcatNativePath(destination, name));
    for (const QFileInfo& folder : from.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (folder.isSymLink())
            continue; // a link back up the tree would never end
        EVKCopyFolder(ConcatNativePath(source, folder.fileName()), ConcatNativePath(destination, folder.fileName()));
    }
}

QString EVKGetTempFileName()
{
    EVK_ASSERT_AT(false, "EVKGetTempFileName", "evkcommon/evkcommon", 711);
    return QString();
}

void EVKSleep(int milliseconds)
{
    QThread::msleep(ulong(qMax(0, milliseconds)));
}
