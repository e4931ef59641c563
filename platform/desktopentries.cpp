/*
 * Keeps an index of the installed applications, built from the .desktop files in the XDG data
 * folders. Each lookup takes the mutex and calls refreshLocked(), which compares the folders and
 * their stamps with the last scan and rescans only when they differ. A scan passes each file
 * through read(), which parses its main group, splits the command and resolves the program. The
 * lookups then search the sorted list by id, by executable or by window class.
 */
#include "platform/desktopentries.h"
#include "platform/plainfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>

#include <sys/stat.h>

namespace {
Q_LOGGING_CATEGORY(entriesLog, "vorn.platform.desktopentries", QtWarningMsg)

constexpr int kMaxFolderDepth = 4;

// Undoes the escapes of a desktop file's value in one pass, so that an escaped backslash never
// joins the letter after it: the four characters \\sx become \sx, not a backslash and a space.
QString unescapeValue(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': text.append(QLatin1Char(' ')); break;
        case 'n': text.append(QLatin1Char('\n')); break;
        case 't': text.append(QLatin1Char('\t')); break;
        case 'r': text.append(QLatin1Char('\r')); break;
        default: text.append(next); break; // "\\" and "\;"
        }
    }
    return text;
}

// The keys of the [Desktop Entry] group; false when the file has no such group or a line that is
// neither a group, a comment nor a key.
bool entryGroup(const QByteArray& bytes, QHash<QString, QString>* keys)
{
    bool inGroup = false;
    bool seen = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only lines starting with a bracket are group headers; a translated key such as Name[de]
        // starts with its name and is stored under that full name, apart from Name.
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return false;
            inGroup = line == QLatin1String("[Desktop Entry]");
            seen = seen || inGroup;
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // Applies in the other groups too: a line without "=", or with nothing before it, makes
        // the whole file unusable.
        if (equals <= 0)
            return false;
        if (inGroup) {
            const QString key = line.left(equals).trimmed();
            // The first of two equal keys wins. The value is trimmed before it is unescaped, so a
            // space written as \s at either end survives.
            if (!keys->contains(key))
                keys->insert(key, unescapeValue(line.mid(equals + 1).trimmed()));
        }
    }
    return seen;
}

bool isTrue(const QString& value)
{
    return value == QLatin1String("true");
}

// A folder's modification time can stay the same across changes made within one clock tick: the
// number of its entries tells a file added or removed then too.
QString stampOf(const QString& folder)
{
    struct stat status;
    // A missing folder has an empty stamp, so its later appearance changes the stamp and causes a
    // scan.
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return QString();
    const int entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
    return QStringLiteral("%1.%2/%3").arg(status.st_mtim.tv_sec).arg(status.st_mtim.tv_nsec).arg(entries);
}
}

// Lists the folders in order of precedence, the user's own first. With neither variable set:
// ~/.local/share/applications, /usr/local/share/applications, /usr/share/applications.
QStringList DesktopEntries::applicationFolders()
{
    QString home = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (home.isEmpty())
        home = QDir::homePath() + QLatin1String("/.local/share");
    QString dirs = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS"));
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders{home + QLatin1String("/applications")};
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Cleaning drops a trailing slash, so /usr/share/ and /usr/share in the list give one
        // folder, not two.
        const QString folder = QDir::cleanPath(dir) + QLatin1String("/applications");
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

// Splits an Exec value into a program and its arguments without a shell. The value viewer "a b"
// --page=%i 50%% gives the words viewer, a b, --page= and 50%.
QStringList DesktopEntries::splitExec(const QString& exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word.append(exec.at(++i));
            } else {
                word.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            // Set by the quote itself, so that "" still yields a word, an empty one.
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            // Field codes stand for what a launcher passes; nothing is passed here.
            const QChar code = exec.at(++i);
            if (code == QLatin1Char('%')) {
                word.append(code);
                inWord = true;
            }
        } else {
            word.append(c);
            inWord = true;
        }
    }
    // An unclosed quote gives no words at all, which makes read() reject the entry.
    if (quoted)
        return {};
    if (inWord)
        words.append(word);
    return words;
}

// Fills *entry only on success; on failure *error says why. Both pointers must be valid.
bool DesktopEntries::read(const QString& path, const QString& id, DesktopEntry* entry, QString* error)
{
    // Checked on the descriptor, not the name: a FIFO put in the file's place after a check would
    // hold the caller, and the index's lock with it, in open() until someone writes.
    struct stat info {};
    const UniqueFd fd = PlainFile::open(AT_FDCWD, QFile::encodeName(path), kMaxFileBytes, &info, error);
    QByteArray bytes;
    if (!fd.isValid() || !PlainFile::readAll(fd.get(), kMaxFileBytes, &bytes, error))
        return false;
    QHash<QString, QString> keys;
    if (!entryGroup(bytes, &keys)) {
        *error = QStringLiteral("no [Desktop Entry] group, or a line that is not a key");
        return false;
    }
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application")) {
        *error = QStringLiteral("not an application");
        return false;
    }
    DesktopEntry read;
    read.id = id;
    read.path = path;
    read.name = keys.value(QStringLiteral("Name"));
    read.icon = keys.value(QStringLiteral("Icon"));
    read.exec = keys.value(QStringLiteral("Exec"));
    read.arguments = splitExec(read.exec);
    read.startupWmClass = keys.value(QStringLiteral("StartupWMClass"));
    read.categories = keys.value(QStringLiteral("Categories")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString program = read.arguments.value(0);
    // A name without a slash is looked up on the PATH. The result is resolved through links, so
    // that it can equal the real path of a running program. An entry whose program is not found is
    // kept, with an empty program.
    const QString found = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    read.program = found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
    read.hidden = isTrue(keys.value(QStringLiteral("NoDisplay"))) || isTrue(keys.value(QStringLiteral("Hidden")));
    // The arguments are also empty when Exec holds nothing but field codes.
    if (read.name.isEmpty() || read.arguments.isEmpty()) {
        *error = QStringLiteral("no Name or no usable Exec");
        return false;
    }
    *entry = read;
    return true;
}

// The caller must hold theMutex, as this replaces the list the lookups walk through.
void DesktopEntries::refreshLocked()
{
    const QStringList folders = applicationFolders();
    // Taken before the scan, so that a stamp which changes while the files are being read differs
    // at the next call and causes another scan.
    QStringList stamps;
    for (const QString& folder : folders)
        stamps.append(stampOf(folder));
    if (theLoaded && folders == theFolders && stamps == theStamps)
        return;
    theFolders = folders;
    theStamps = stamps;
    theLoaded = true;
    theEntries.clear();
    // Shared by all the folders, so an id found in the user's folder hides the same id in a system
    // folder.
    QHash<QString, bool> seen;
    for (const QString& folder : folders) {
        const QString root = QDir(folder).canonicalPath();
        if (root.isEmpty())
            continue;
        QDirIterator files(root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext() && theEntries.size() < kMaxEntries) {
            const QString path = files.next();
            const QString relative = QDir(root).relativeFilePath(path);
            // Counts the folders below the root: a/b/c/d/x.desktop has four slashes and is taken,
            // one folder deeper is skipped.
            if (relative.count(QLatin1Char('/')) > kMaxFolderDepth)
                continue;
            // Subfolders become part of the id: kde4/kate.desktop is kde4-kate.
            QString id = relative.left(relative.size() - int(qstrlen(".desktop")));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            seen.insert(id, true); // a broken file still hides the same id further down
            DesktopEntry entry;
            QString error;
            if (read(path, id, &entry, &error))
                theEntries.append(entry);
            else
                qCDebug(entriesLog) << "skipping" << path << ":" << error;
        }
    }
    // Sorted as the user's locale orders names; the id settles equal names, so the order does not
    // depend on how the disk lists the files.
    std::sort(theEntries.begin(), theEntries.end(), [](const DesktopEntry& a, const DesktopEntry& b) {
        const int byName = QString::localeAwareCompare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
}

QList<DesktopEntry> DesktopEntries::applications(bool includeHidden)
{
    QMutexLocker lock(&theMutex);
    refreshLocked();
    if (includeHidden)
        return theEntries;
    QList<DesktopEntry> shown;
    for (const DesktopEntry& entry : qAsConst(theEntries)) {
        if (!entry.hidden)
            shown.append(entry);
    }
    return shown;
}

// Finds hidden entries too; *entry is left alone when the id is unknown.
bool DesktopEntries::find(const QString& id, DesktopEntry* entry)
{
    QMutexLocker lock(&theMutex);
    refreshLocked();
    for (const DesktopEntry& candidate : qAsConst(theEntries)) {
        if (candidate.id == id) {
            *entry = candidate;
            return true;
        }
    }
    return false;
}

// Compares with the resolved program, so the caller must pass a canonical path. When several
// entries start the same program, the first in name order is returned, hidden or not.
QString DesktopEntries::idForExecutable(const QString& executable)
{
    // Entries whose program was not found hold an empty one, which an empty argument would match.
    if (executable.isEmpty())
        return QString();
    QMutexLocker lock(&theMutex);
    refreshLocked();
    for (const DesktopEntry& entry : qAsConst(theEntries)) {
        if (entry.program == executable)
            return entry.id;
    }
    return QString();
}

QString DesktopEntries::idForWindowClass(const QString& windowClass)
{
    // Most callers' entries may lack StartupWMClass and hold an empty string, which an empty class
    // would match.
    if (windowClass.isEmpty())
        return QString();
    QMutexLocker lock(&theMutex);
    refreshLocked();
    // Two passes, so that an explicit StartupWMClass anywhere in the list beats an id that happens
    // to match. A window of class Gimp still finds gimp.desktop in the second pass when no entry
    // names that class.
    for (const DesktopEntry& entry : qAsConst(theEntries)) {
        if (entry.startupWmClass.compare(windowClass, Qt::CaseInsensitive) == 0)
            return entry.id;
    }
    for (const DesktopEntry& entry : qAsConst(theEntries)) {
        if (entry.id.compare(windowClass, Qt::CaseInsensitive) == 0)
            return entry.id;
    }
    return QString();
}

DesktopEntries& DesktopEntries::instance()
{
    // Made on first use, which C++ guarantees happens once even with several threads; the whole
    // process then shares one index and its mutex.
    static DesktopEntries theEntries;
    return theEntries;
}
