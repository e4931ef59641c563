/*
 * Removes one path through open folder descriptors instead of its full name. SafeRemoval::remove()
 * opens the parent folder through TrustedPath and examines the last name there, then TreeRemover
 * walks down, removeEntry() and removeContents() calling each other for each nested folder. A
 * failure inside a folder does not stop its siblings; the result turns false and the shared reason
 * keeps the first text.
 */
#include "platform/saferemoval.h"
#include "platform/trustedpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Deeper trees are left, each level holding one descriptor.
const int kMaxDepth = 256;

QString errorText(const QString& path)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

class TreeRemover
{
public:
    explicit TreeRemover(QString* reason)
        : theReason(reason)
    {
    }

    // Removes name from folder, and everything in it when it is a folder on device.
    bool removeEntry(int folder, const char* name, const QString& shown, dev_t device, int depth)
    {
        struct stat info{};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT || fail(errorText(shown));
        if (!S_ISDIR(info.st_mode))
            return ::unlinkat(folder, name, 0) == 0 || errno == ENOENT || fail(errorText(shown));
        // The device is that of the removed path itself, so a file system mounted deeper differs
        // and is left alone.
        if (info.st_dev != device)
            return fail(shown + QStringLiteral(" is another file system"));
        // The removed path has depth 0: folders at depths 0 to 255 are opened, one at 256 is
        // refused.
        if (depth >= kMaxDepth)
            return fail(shown + QStringLiteral(" lies too deep"));
        const bool emptied = removeContents(folder, name, shown, device, depth);
        // Tried even when something inside stayed; the folder is then normally not empty, and the
        // reason keeps the inner failure.
        return (::unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno == ENOENT || fail(errorText(shown))) && emptied;
    }

private:
    bool removeContents(int parent, const char* name, const QString& shown, dev_t device, int depth)
    {
        // Should the name become a link after the check in removeEntry(), this open fails instead
        // of leading elsewhere.
        const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return fail(errorText(shown));
        // On success closedir() also closes fd; on failure fd is still ours to close.
        DIR* folder = ::fdopendir(fd);
        if (!folder) {
            ::close(fd);
            return fail(errorText(shown));
        }
        bool all = true;
        while (const dirent* entry = ::readdir(folder)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            const QString inner = shown + QLatin1Char('/') + QFile::decodeName(entry->d_name);
            // removeEntry() stands before all, since the other order would skip the remaining
            // entries after one failure.
            all = removeEntry(::dirfd(folder), entry->d_name, inner, device, depth + 1) && all;
        }
        ::closedir(folder);
        return all;
    }

    // Keeps the first failure: the one that explains the rest.
    bool fail(const QString& text)
    {
        if (theReason->isEmpty())
            *theReason = text;
        return false;
    }

    QString* theReason;
};
}

bool SafeRemoval::remove(const QString& path, Kind kind, QString* reason)
{
    QString ignored;
    if (!reason)
        reason = &ignored;
    // fail() writes only into an empty reason, so text left by the caller would hide the new
    // failure.
    reason->clear();
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo named(absolute);
    const QByteArray name = QFile::encodeName(named.fileName());
    if (name.isEmpty() || name == "..") {
        *reason = path + QStringLiteral(" is not removed");
        return false;
    }
    bool missing = false;
    const UniqueFd folder = TrustedPath::openFolder(named.path(), ::geteuid(), TrustedPath::RefuseLinks, reason, &missing);
    if (!folder.isValid()) {
        if (!missing)
            return false;
        reason->clear();
        return true;
    }
    struct stat info{};
    if (::fstatat(folder.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        *reason = errorText(absolute);
        return false;
    }
    // A link to a folder does not count as a folder here, so FileOrLink removes the link.
    if (S_ISDIR(info.st_mode) && kind == FileOrLink) {
        *reason = absolute + QStringLiteral(" is a folder");
        return false;
    }
    return TreeRemover(reason).removeEntry(folder.get(), name.constData(), absolute, info.st_dev, 0);
}
