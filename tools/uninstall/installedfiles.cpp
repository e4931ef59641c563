#include "tools/uninstall/installedfiles.h"

#include "platform/pathmapper.h"
#include "platform/plainfile.h"
#include "platform/trustedpath.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>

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

// Whether only root (or the user this runs as) could have changed what lies at or below it. Unlike
// on the way to the root, a sticky folder does not pass: nothing there should be shared.
bool ownedAlone(const struct stat& info, const QString& shown, QString* reason)
{
    if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
        *reason = shown + QStringLiteral(" is owned by another user");
        return false;
    }
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        *reason = shown + QStringLiteral(" is writable by others");
        return false;
    }
    return true;
}

// The folder called name in folder, entered without following a link; invalid with why (*missing
// when nothing is there).
UniqueFd enterFolder(const UniqueFd& folder, const QString& name, const QString& shown, QString* reason, bool* missing)
{
    UniqueFd entry(::openat(folder.get(), QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!entry.isValid() || ::fstat(entry.get(), &info) != 0) {
        *missing = errno == ENOENT;
        *reason = shown + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    if (S_ISLNK(info.st_mode)) {
        *reason = shown + QStringLiteral(" is a link");
        return {};
    }
    if (!S_ISDIR(info.st_mode)) {
        *reason = shown + QStringLiteral(" is not a folder");
        return {};
    }
    return ownedAlone(info, shown, reason) ? std::move(entry) : UniqueFd();
}

// The list's bytes, when no one but root could have written it or put it in place: the way to the
// root passes TrustedPath, and below the root each folder and the list itself are root's and
// writable by no one else, opened one by one from the root without following a link. Empty when
// there is none (*missing), or with why in *reason when it is not trusted.
QByteArray trustedListBytes(QString* reason, bool* missing)
{
    const QString root = PathMapper::root().isEmpty() ? QStringLiteral("/") : PathMapper::root();
    UniqueFd folder = TrustedPath::openFolder(root, ::geteuid(), TrustedPath::RefuseLinks, reason, missing);
    if (!folder.isValid())
        return QByteArray();
    QString shown = PathMapper::root();
    const QStringList names = QString::fromLatin1(kListPath).mid(1).split(QLatin1Char('/'));
    for (int i = 0; i + 1 < names.size(); ++i) {
        shown += QLatin1Char('/') + names.at(i);
        folder = enterFolder(folder, names.at(i), shown, reason, missing);
        if (!folder.isValid())
            return QByteArray();
    }
    shown += QLatin1Char('/') + names.last();
    struct stat info {};
    QString problem;
    const UniqueFd list = PlainFile::open(folder.get(), QFile::encodeName(names.last()), kMaxListBytes, &info, &problem,
                                          missing);
    if (list.isValid() && !ownedAlone(info, shown, reason))
        return QByteArray();
    QByteArray bytes;
    if (!list.isValid() || !PlainFile::readAll(list.get(), kMaxListBytes, &bytes, &problem)) {
        *reason = shown + QStringLiteral(": ") + problem;
        return QByteArray();
    }
    return bytes;
}

} // namespace

bool installedByPackage()
{
    return QFileInfo::exists(PathMapper::map(QString::fromLatin1(kPackageMarkerPath)));
}

QStringList read(QString* refusal)
{
    QString reason;
    bool missing = false;
    const QByteArray bytes = trustedListBytes(&reason, &missing);
    if (refusal)
        *refusal = missing ? QString() : reason;
    QStringList paths;
    QSet<QString> seen;
    for (const QByteArray& line : bytes.split('\n')) {
        const QString path = QString::fromUtf8(line);
        if (acceptable(path) && !seen.contains(path)) {
            seen.insert(path);
            paths << path;
        }
    }
    return paths;
}

} // namespace InstalledFiles
