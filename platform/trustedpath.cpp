/*
 * Walks a path name by name from "/", holding an open descriptor for each folder entered and
 * checking owner and mode on the descriptor itself. Names still to visit wait in a queue; a link
 * puts the names of its target at the front, so targets get the same checks as the path given. The
 * public functions run one Walk each and then check the type of the entry it ended at. A Walk is
 * good for a single call of to(), since its folders, names and link count are not reset.
 */
#include "platform/trustedpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Counted over the whole walk, not per name, which also ends a link that leads back to itself.
const int kMaxLinks = 40;

// Lets another user change what lies at or below it?
bool trustedEntry(const struct stat& info, uint uid, const QString& shown, QString* reason)
{
    // Comes before the exit for links, so a link owned by a third user fails as well.
    if (info.st_uid != 0 && info.st_uid != uid) {
        *reason = shown + QStringLiteral(" is owned by another user");
        return false;
    }
    // Links carry no permissions of their own; their folder decides who may replace them.
    if (S_ISLNK(info.st_mode))
        return true;
    // Group write counts as others, even for root's own group: a folder of mode 0775 fails. Root's
    // /tmp with mode 1777 passes through the sticky exception, while a sticky folder owned by uid
    // does not.
    const bool othersWrite = info.st_mode & (S_IWGRP | S_IWOTH);
    const bool stickyRootFolder = S_ISDIR(info.st_mode) && info.st_uid == 0 && (info.st_mode & S_ISVTX);
    if (othersWrite && !stickyRootFolder) {
        *reason = shown + QStringLiteral(" is writable by others");
        return false;
    }
    return true;
}

// Pushes the names from last to first, so they end up in reading order ahead of what was pending:
// "a//b/./c" before a pending d gives a, b, c, d. A ".." is kept, because its meaning depends on
// the folder the walk has reached by then.
void prependNames(std::deque<QByteArray>& pending, const QByteArray& path)
{
    const QList<QByteArray> names = path.split('/');
    for (auto name = names.crbegin(); name != names.crend(); ++name) {
        if (!name->isEmpty() && *name != ".")
            pending.push_front(*name);
    }
}

// The walk itself: the folders entered so far from "/" down, each checked, and the names left.
class Walk
{
public:
    // The reason pointer must not be null, as failures write through it unchecked; missing may be
    // null.
    Walk(uint uid, TrustedPath::Links links, QString* reason, bool* missing)
        : theUid(uid)
        , theLinks(links)
        , theReason(reason)
        , theMissing(missing)
    {
    }

    // The checked final entry of path (a folder or not), or invalid.
    UniqueFd to(const QString& path)
    {
        if (!enterRoot())
            return {};
        prependNames(thePending, QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
        UniqueFd last;
        while (!thePending.empty()) {
            const QByteArray name = thePending.front();
            thePending.pop_front();
            if (name == "..") {
                // Goes back to the parent already held and checked instead of opening "..". At "/"
                // it stays there, as the kernel does.
                if (theFolders.size() > 1) {
                    theFolders.pop_back();
                    theNames.removeLast();
                }
                continue;
            }
            if (step(name, last) == Step::Failed)
                return {};
        }
        // A path that names a folder ends in the last folder entered ("/" itself included).
        return last.isValid() ? std::move(last) : std::move(theFolders.back());
    }

private:
    enum class Step { Failed, Continue, Last };

    bool enterRoot()
    {
        UniqueFd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat info{};
        if (!root.isValid() || ::fstat(root.get(), &info) != 0)
            return fail(QStringLiteral("/ cannot be opened"));
        if (!trustedEntry(info, theUid, QStringLiteral("/"), theReason))
            return false;
        theFolders.push_back(std::move(root));
        return true;
    }

    // One name in the current folder, opened without following it: a folder is entered, a link's
    // target is queued for the walk, anything else must be the last name and is given in last.
    Step step(const QByteArray& name, UniqueFd& last)
    {
        const QString shown = shownWith(name);
        // Opened relative to the folder descriptor, so renaming a parent cannot divert the walk.
        // O_PATH with O_NOFOLLOW yields the link itself, not its target, which lets fstat tell
        // links apart.
        UniqueFd entry(::openat(theFolders.back().get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info{};
        if (!entry.isValid() || ::fstat(entry.get(), &info) != 0) {
            // Also set when a folder in the middle of the path does not exist, not just the last
            // name.
            if (errno == ENOENT && theMissing)
                *theMissing = true;
            return failed(shown + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (!trustedEntry(info, theUid, shown, theReason))
            return Step::Failed;
        if (S_ISLNK(info.st_mode))
            return follow(entry, shown) ? Step::Continue : Step::Failed;
        if (S_ISDIR(info.st_mode)) {
            // Folders and names grow and shrink together; theFolders holds one more entry, for
            // "/".
            theFolders.push_back(std::move(entry));
            theNames << QFile::decodeName(name);
            return Step::Continue;
        }
        // With names left, a file cannot be walked through.
        if (!thePending.empty())
            return failed(shown + QStringLiteral(" is not a folder"));
        last = std::move(entry);
        return Step::Last;
    }

    bool follow(const UniqueFd& link, const QString& shown)
    {
        if (theLinks == TrustedPath::RefuseLinks)
            return fail(shown + QStringLiteral(" is a link"));
        // The 40th link is still followed, the 41st fails.
        if (++theLinksSeen > kMaxLinks)
            return fail(shown + QStringLiteral(" leads through too many links"));
        char target[PATH_MAX];
        // The empty name makes readlinkat read the link behind the descriptor, the same one that
        // was checked, rather than look its name up again.
        const ssize_t length = ::readlinkat(link.get(), "", target, sizeof target);
        // A result that fills the buffer may have been cut off, so it is refused. The text has no
        // terminating null, hence the explicit length below.
        if (length <= 0 || length >= ssize_t(sizeof target))
            return fail(shown + QStringLiteral(" is a link that cannot be read"));
        const QByteArray text(target, int(length));
        // An absolute target starts again at "/"; a relative one in the link's own folder.
        if (text.startsWith('/')) {
            // Keeps the descriptor of "/" and closes the others.
            theFolders.resize(1);
            theNames.clear();
        }
        // For /a/l/x with l pointing to ../b, the queue becomes "..", b, x while the walk stands
        // in /a, and it ends at /b/x.
        prependNames(thePending, text);
        return true;
    }

    QString shownWith(const QByteArray& name) const
    {
        return QLatin1Char('/') + (theNames + QStringList{QFile::decodeName(name)}).join(QLatin1Char('/'));
    }

    bool fail(const QString& text)
    {
        *theReason = text;
        return false;
    }
    Step failed(const QString& text)
    {
        fail(text);
        return Step::Failed;
    }

    const uint theUid;
    const TrustedPath::Links theLinks;
    QString* const theReason;
    bool* const theMissing;
    std::vector<UniqueFd> theFolders;
    QStringList theNames;
    std::deque<QByteArray> thePending;
    int theLinksSeen = 0;
};
}

UniqueFd TrustedPath::openFolder(const QString& path, uint uid, Links links, QString* reason, bool* missing)
{
    QString ignored;
    if (!reason)
        reason = &ignored;
    if (missing)
        *missing = false;
    UniqueFd folder = Walk(uid, links, reason, missing).to(path);
    struct stat info{};
    // Only a walk that succeeded is tested, so the reason given by a failed one is kept.
    if (folder.isValid() && (::fstat(folder.get(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        *reason = path + QStringLiteral(" is not a folder");
        return {};
    }
    return folder;
}

bool TrustedPath::isTrustedProgram(const QString& path, uint uid, QString* reason)
{
    QString ignored;
    if (!reason)
        reason = &ignored;
    const UniqueFd program = Walk(uid, FollowTrustedLinks, reason, nullptr).to(path);
    struct stat info{};
    if (!program.isValid())
        return false;
    // The walk also succeeds on folders, sockets and devices, so the file type is tested here.
    if (::fstat(program.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        *reason = path + QStringLiteral(" is not a program file");
        return false;
    }
    return true;
}

QString TrustedPath::systemProgram(const QString& name)
{
    // A name with a slash would be a path rather than something to search for.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    // Decided by the effective uid, so a program running with root's rights for another user does
    // not search that user's PATH.
    if (::geteuid() != 0)
        return QStandardPaths::findExecutable(name);
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                 QStringLiteral("/sbin"), QStringLiteral("/bin")});
}
