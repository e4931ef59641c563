/*
 * Writes or deletes one autostart entry through a descriptor of its folder, so the file calls act
 * on the folder that was opened even if its path later leads elsewhere. Adding builds the entry
 * under a temporary name, syncs it and renames it into place, so a session reading the folder
 * finds the old entry or the whole new one. Adding and removing both derive the file name from
 * program(), so they must run from the same folder to mean the same entry.
 */
#include "tools/tuiologinitem/fixedloginitem.h"

#include "platform/loginitems.h"
#include "platform/pathmapper.h"
#include "platform/trustedpath.h"
#include "platform/uniquefd.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProgramName = QStringLiteral("VORN TUIO");
constexpr mode_t kEntryMode = 0644; // every user's session reads it

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The global autostart folder, made when only its last part is missing (an install without any
// global entry yet).
UniqueFd openAutostartFolder(QString* reason)
{
    const QString folder = LoginItems::folder(LoginItems::Global);
    const uint uid = ::geteuid();
    bool missing = false;
    UniqueFd fd = TrustedPath::openFolder(folder, uid, TrustedPath::FollowTrustedLinks, reason, &missing);
    // A folder that is there but was refused ends here with its reason; only a missing one is
    // made.
    if (fd.isValid() || !missing)
        return fd;
    const QFileInfo info(folder);
    UniqueFd parent = TrustedPath::openFolder(info.path(), uid, TrustedPath::FollowTrustedLinks, reason);
    if (!parent.isValid())
        return parent;
    const QByteArray name = QFile::encodeName(info.fileName());
    // EEXIST is accepted because another process may have made the folder since the first look;
    // the opening below checks whatever is there now.
    if (::mkdirat(parent.get(), name.constData(), 0755) != 0 && errno != EEXIST) {
        *reason = QStringLiteral("cannot make %1: %2").arg(folder, systemError(errno));
        return UniqueFd();
    }
    return TrustedPath::openFolder(folder, uid, TrustedPath::FollowTrustedLinks, reason);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // One call may take only part of the bytes: if 100 of 300 are taken, done becomes 100 and
        // the next call starts there.
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

namespace FixedLoginItem {

QString program()
{
    return QFileInfo(PathMapper::runningExecutable()).path() + QLatin1Char('/') + kProgramName;
}

bool add(QString* reason)
{
    const UniqueFd folder = openAutostartFolder(reason);
    if (!folder.isValid())
        return false;
    const QString name = LoginItems::entryFileName(program());
    const QByteArray finalName = QFile::encodeName(name);
    // The temporary file lies in the entry's own folder because a rename cannot cross file
    // systems.
    const QByteArray temporary = QFile::encodeName(QStringLiteral(".%1.%2").arg(name).arg(::getpid()));
    const QString path = LoginItems::folder(LoginItems::Global) + QLatin1Char('/') + name;
    ::unlinkat(folder.get(), temporary.constData(), 0); // left by an earlier run of this pid
    UniqueFd file(::openat(folder.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           kEntryMode));
    if (!file.isValid()) {
        *reason = QStringLiteral("cannot write %1: %2").arg(path, systemError(errno));
        return false;
    }
    // The umask cuts the mode given to openat, so 077 would leave 0600; fchmod sets 0644 whatever
    // the umask is.
    const bool written = ::fchmod(file.get(), kEntryMode) == 0
        && writeAll(file.get(), LoginItems::entryText(program(), kProgramName)) && ::fsync(file.get()) == 0;
    // Kept now, since closing the file may change errno before the message is built.
    const int writeError = errno;
    file.reset();
    if (written && ::renameat(folder.get(), temporary.constData(), folder.get(), finalName.constData()) == 0)
        return true;
    *reason = QStringLiteral("cannot write %1: %2").arg(path, systemError(written ? errno : writeError));
    ::unlinkat(folder.get(), temporary.constData(), 0);
    return false;
}

bool remove(QString* reason)
{
    bool missing = false;
    const QString folderPath = LoginItems::folder(LoginItems::Global);
    const UniqueFd folder =
        TrustedPath::openFolder(folderPath, ::geteuid(), TrustedPath::FollowTrustedLinks, reason, &missing);
    // Without the folder there can be no entry, so a missing folder is a success and a refused one
    // a failure.
    if (!folder.isValid())
        return missing;
    const QString name = LoginItems::entryFileName(program());
    if (::unlinkat(folder.get(), QFile::encodeName(name).constData(), 0) == 0 || errno == ENOENT)
        return true;
    *reason = QStringLiteral("cannot remove %1/%2: %3").arg(folderPath, name, systemError(errno));
    return false;
}

} // namespace FixedLoginItem
