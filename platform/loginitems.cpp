#include "platform/loginitems.h"

#include "platform/pathmapper.h"
#include "platform/platformservice.h"
#include "platform/systemlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kDesktopSuffix = QStringLiteral(".desktop");

// The Exec value's first word: a double-quoted word with its escapes undone, or the text up to
// the first blank.
QString firstExecWord(const QString& exec)
{
    const QString text = exec.trimmed();
    if (!text.startsWith(QLatin1Char('"')))
        return text.section(QLatin1Char(' '), 0, 0);
    QString word;
    for (int i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            word += text.at(++i);
            continue;
        }
        if (c == QLatin1Char('"'))
            break;
        word += c;
    }
    return word;
}

// A program path as one quoted Exec word; '%' is doubled so that it is no field code.
QString quotedExecWord(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Desktop entries allow no control characters in a value.
QString singleLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return line;
}

QString stripApp(const QString& name)
{
    if (name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
}

// The Name and Exec of a desktop entry's main group; the values as written, escapes undone by
// firstExecWord for Exec.
LoginItem readEntry(const QString& path)
{
    LoginItem item;
    item.entryPath = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return item;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        if (line.startsWith(QLatin1String("Name=")))
            item.displayName = line.mid(5);
        else if (line.startsWith(QLatin1String("Exec=")))
            item.program = firstExecWord(line.mid(5)).replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return item;
}

void logLine(SystemLog::Level level, const QString& message)
{
    SystemLog::instance().write(level, QStringLiteral("loginitems"), message);
}

} // namespace

QString LoginItems::folder(Scope scope)
{
    if (scope == Global)
        return PathMapper::map(QStringLiteral("/etc/xdg/autostart"));
    QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString LoginItems::entryFileName(const QString& program)
{
    QString base = stripApp(QFileInfo(program).fileName()).toLower();
    base.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("vorn-") + base + kDesktopSuffix;
}

// Written by hand: QSettings would quote and escape the values in its own way.
QByteArray LoginItems::entryText(const QString& program, const QString& displayName)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(singleLine(displayName), singleLine(quotedExecWord(program)))
        .toUtf8();
}

bool LoginItems::list(Scope scope, QList<LoginItem>* items) const
{
    items->clear();
    QDir dir(folder(scope));
    if (!dir.exists())
        return true;
    if (!QFileInfo(dir.path()).isReadable())
        return false;
    const QStringList names = dir.entryList({QLatin1Char('*') + kDesktopSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        items->append(readEntry(dir.filePath(name)));
    return true;
}

bool LoginItems::add(Scope scope, const QString& program, const QString& displayName)
{
    const QString dir = folder(scope);
    if (!QDir().mkpath(dir))
        return false;
    QSaveFile file(dir + QLatin1Char('/') + entryFileName(program));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(entryText(program, displayName));
    return file.commit();
}

bool LoginItems::remove(Scope, const LoginItem& item)
{
    return QFile::remove(item.entryPath);
}

LoginItems& LoginItems::instance()
{
    return PlatformService<LoginItems>::get();
}

void LoginItems::setInstance(LoginItems* fake)
{
    PlatformService<LoginItems>::set(fake);
}

QString runningBundlePath()
{
    const QString executable = PathMapper::runningExecutable();
    const QString bundle = PathMapper::bundleOfExecutable(executable);
    return bundle.isEmpty() ? executable : bundle;
}

namespace {

// Whether the entry names the bundle (see the header); false, after the log line, for an entry
// with neither a program nor a name.
bool entryNames(const LoginItem& item, const QString& bundle)
{
    QString name = QFileInfo(item.program).fileName();
    if (name.isEmpty())
        name = item.displayName;
    if (name.isEmpty()) {
        logLine(SystemLog::Error, QStringLiteral("Error: could not obtain a login item's file name or display name"));
        return false;
    }
    return stripApp(name).compare(stripApp(QFileInfo(bundle).fileName()), Qt::CaseInsensitive) == 0;
}

bool namesBundle(const QList<LoginItem>& items, const QString& bundle)
{
    for (const LoginItem& item : items) {
        if (entryNames(item, bundle))
            return true;
    }
    return false;
}

// The program an entry starts: the bundle's executable, which a login runs.
QString startedProgram(const QString& bundle)
{
    return PathMapper::bundleExecutable(bundle);
}

void removeNaming(LoginItems::Scope scope, const QList<LoginItem>& items, const QString& bundle)
{
    for (const LoginItem& item : items) {
        if (entryNames(item, bundle) && !LoginItems::instance().remove(scope, item))
            logLine(SystemLog::Error, QStringLiteral("Error: Could not remove item from login items list"));
    }
}

} // namespace

bool isLoginItem()
{
    QList<LoginItem> items;
    if (!LoginItems::instance().list(LoginItems::User, &items))
        return false;
    return namesBundle(items, runningBundlePath());
}

bool isGlobalLoginItem()
{
    QList<LoginItem> items;
    if (!LoginItems::instance().list(LoginItems::Global, &items)) {
        logLine(SystemLog::Warning, QStringLiteral("Warning: could not get list of global login items"));
        return false;
    }
    return namesBundle(items, runningBundlePath());
}

void setLoginItemEnabled(bool enable)
{
    const QString bundle = runningBundlePath();
    QList<LoginItem> items;
    if (!LoginItems::instance().list(LoginItems::User, &items)) {
        logLine(SystemLog::Warning, QStringLiteral("Warning: could not get snapshot of login items"));
        return;
    }
    if (!enable) {
        removeNaming(LoginItems::User, items, bundle);
        return;
    }
    if (namesBundle(items, bundle))
        return;
    if (!LoginItems::instance().add(LoginItems::User, startedProgram(bundle), stripApp(QFileInfo(bundle).fileName())))
        logLine(SystemLog::Warning, QStringLiteral("Warning: could not add login item to list"));
}

void setGlobalLoginItemEnabled(bool enable, bool)
{
    if (isGlobalLoginItem() == enable)
        return;
    const QString bundle = runningBundlePath();
    QList<LoginItem> items;
    if (!LoginItems::instance().list(LoginItems::Global, &items)) {
        logLine(SystemLog::Error, QStringLiteral("Error: Could not get list of global login items"));
        return;
    }
    if (!enable) {
        removeNaming(LoginItems::Global, items, bundle);
        return;
    }
    if (!LoginItems::instance().add(LoginItems::Global, startedProgram(bundle),
                                    stripApp(QFileInfo(bundle).fileName())))
        logLine(SystemLog::Error, QStringLiteral("Error: Could not get list of global login items"));
}
