#pragma once

#include <QList>
#include <QString>

// A program started at login: one XDG autostart entry.
struct LoginItem
{
    QString entryPath;   // the ".desktop" file
    QString displayName; // its Name
    QString program;     // the first word of its Exec line

    bool operator==(const LoginItem& other) const
    {
        return entryPath == other.entryPath && displayName == other.displayName && program == other.program;
    }
};

// The login items: the Linux counterpart of the session and global login-item lists. The user's
// are the XDG autostart entries under $XDG_CONFIG_HOME/autostart (~/.config/autostart), the
// global ones those under the mapped "/etc/xdg/autostart", which only root may change.
class LoginItems
{
public:
    enum Scope { User, Global };

    virtual ~LoginItems() = default;

    // The scope's entries, by file name; false when the folder exists but cannot be read.
    virtual bool list(Scope scope, QList<LoginItem>* items) const;
    // Writes an entry that starts program, named displayName; false when it cannot be written.
    virtual bool add(Scope scope, const QString& program, const QString& displayName);
    // Deletes the entry; false when it cannot be deleted.
    virtual bool remove(Scope scope, const LoginItem& item);

    static QString folder(Scope scope);
    // The file name of the entry that starts program ("vorn-<name>.desktop"), and its text.
    static QString entryFileName(const QString& program);
    static QByteArray entryText(const QString& program, const QString& displayName);

    static LoginItems& instance();
    // Tests put a recording fake in place; null restores the system implementation.
    static void setInstance(LoginItems* fake);
};

// The running program's own login item, as the apps manage it. The program is named by its bundle
// (the "X.app" folder of an executable "X.app/Contents/MacOS/X", else the executable itself); an
// entry names it when its program's or, without one, its display name's file name equals the
// bundle's, case-insensitively and without a trailing ".app". Failures go to the system log.

// Whether the user's login items name the running program.
bool isLoginItem();
// Whether the global login items name it; false, after a warning, when they cannot be read.
bool isGlobalLoginItem();
// Adds the running program to the user's login items (when it is not there) or removes every
// entry naming it.
void setLoginItemEnabled(bool enable);
// The same for the global list, nothing when it already matches; it changes only where this
// process may write the global folder (root). A program that asks for the rights to change it
// uses GlobalLoginItemRequest; askForRights is kept for the callers of the other platform.
void setGlobalLoginItemEnabled(bool enable, bool askForRights);
// The bundle that stands for the running program (see above).
QString runningBundlePath();
