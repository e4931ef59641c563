#include "tools/uninstall/installedfiles.h"

#include "platform/pathmapper.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstalledFiles {

const char* const kListPath = "/Library/Application Support/VORN/installed-files";
const char* const kPackageMarkerPath = "/Library/Application Support/VORN/package";
const char* const kRemoveWithPackageManager =
    "VORN was installed as the Debian package \"vorn\": remove it with the package manager (sudo apt remove vorn).";

namespace {

bool acceptable(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.size() < 2)
        return false;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    const QStringList parts = path.mid(1).split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// The list's bytes, read on a descriptor that follows no link and is a regular file.
QByteArray listBytes()
{
    const QByteArray path = QFile::encodeName(PathMapper::map(QString::fromLatin1(kListPath)));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    struct stat info;
    QByteArray bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxListBytes) {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            bytes = file.read(kMaxListBytes + 1);
            if (bytes.size() > kMaxListBytes)
                bytes.clear();
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace

bool installedByPackage()
{
    return QFileInfo::exists(PathMapper::map(QString::fromLatin1(kPackageMarkerPath)));
}

QStringList read()
{
    QStringList paths;
    QSet<QString> seen;
    for (const QByteArray& line : listBytes().split('\n')) {
        const QString path = QString::fromUtf8(line);
        if (acceptable(path) && !seen.contains(path)) {
            seen.insert(path);
            paths << path;
        }
    }
    return paths;
}

} // namespace InstalledFiles
