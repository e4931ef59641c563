#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// One installed desktop application: an XDG desktop entry of type Application.
struct DesktopEntry
{
    QString id;             // the desktop-file id ("org.gnome.gedit" for org.gnome.gedit.desktop)
    QString name;           // Name
    QString icon;           // Icon: a theme name or an absolute path
    QString exec;           // Exec as written
    QStringList arguments;  // Exec split into its words, field codes removed; the program first
    QString startupWmClass; // StartupWMClass
    QStringList categories; // Categories ("Network", "WebBrowser", ...)
    QString path;           // the file it was read from
    QString program;        // the program's canonical path, found on PATH; empty when not found
    bool hidden = false;    // NoDisplay or Hidden: installed, but not for menus and choosers
};

// The desktop applications installed for this user: the *.desktop files of applications/ under
// $XDG_DATA_HOME (default ~/.local/share) and each folder of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), the earlier folder winning for an id. The index is read on first
// use and again when one of those folders changes. Thread-safe.
class DesktopEntries
{
public:
    // Every valid entry, sorted by name; hidden ones only when asked for.
    QList<DesktopEntry> applications(bool includeHidden = false);
    // The entry with the id; false when none is installed.
    bool find(const QString& id, DesktopEntry* entry);
    // The id of the entry whose program is the executable (a canonical path), or whose
    // StartupWMClass or id equals the window class (case-insensitive); empty when none.
    QString idForWindowClass(const QString& windowClass);
    QString idForExecutable(const QString& executable);

    // Reads one file, without blocking and without following a link in its place. False, with the
    // reason in *error, for a link, a file that is not a regular file, larger than kMaxFileBytes,
    // without a [Desktop Entry] group, not of type Application, or without Name or Exec.
    static bool read(const QString& path, const QString& id, DesktopEntry* entry, QString* error);
    // Exec's words by the quoting rules of the desktop-entry format, with the field codes (%f,
    // %U, ...) dropped and %% kept as %; empty for a line whose quotes do not close.
    static QStringList splitExec(const QString& exec);
    // The folders searched, in order of precedence.
    static QStringList applicationFolders();

    static constexpr qint64 kMaxFileBytes = 64 * 1024;
    static constexpr int kMaxEntries = 5000;

    static DesktopEntries& instance();

private:
    void refreshLocked();

    QMutex theMutex;
    QStringList theFolders;
    QStringList theStamps;
    QList<DesktopEntry> theEntries;
    bool theLoaded = false;
};
