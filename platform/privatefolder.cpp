#include "platform/privatefolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace PrivateFolder {
namespace {
bool Fail(QString* reason, const QString& path, int error)
{
    if (reason)
        *reason = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

// 0: a folder; else the error that keeps it from being one (ENOENT: nothing there).
int FolderState(const QByteArray& path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}
}

bool make(const QString& path, QString* reason)
{
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    // Each folder from the top: the missing ones are made in turn.
    int from = 1;
    for (;;) {
        const int slash = target.indexOf(QLatin1Char('/'), from);
        const QString prefix = slash < 0 ? target : target.left(slash);
        const QByteArray native = QFile::encodeName(prefix);
        int state = FolderState(native);
        if (state == ENOENT) {
            // Another program may make it at the same moment.
            state = ::mkdir(native.constData(), 0700) == 0 ? 0 : errno;
            if (state == EEXIST)
                state = FolderState(native);
        }
        if (state != 0)
            return Fail(reason, prefix, state);
        if (slash < 0)
            return true;
        from = slash + 1;
    }
}

} // namespace PrivateFolder
