/*
 * Opens files with the desktop's default application after checking who could have changed them,
 * and answers false to every window and desktop request. openFile() has isSafeToOpen() check the
 * path and hands the resolved one to CommandRunner. An implementation with a desktop replaces this
 * one through setInstance().
 */
#include "platform/desktopactions.h"

#include "platform/commandrunner.h"
#include "platform/platformservice.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcDesktopActions, "vorn.platform.desktopactions", QtWarningMsg)

bool refuse(QString* reason, const QString& text)
{
    // The reason is optional; the constant false lets a caller refuse and return in one statement.
    if (reason)
        *reason = text;
    return false;
}

// Owned by the user or root, and writable by nobody else.
bool isGuarded(const struct stat& status, uint uid)
{
    // Mode 0644 passes for a file of this user; 0664 fails because the group may write, whoever is
    // in that group.
    return (status.st_uid == uid || status.st_uid == 0) && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder others may write is still guarded when it is sticky (as /tmp is): no one else can
// rename or replace the entries it holds.
bool isGuardedFolder(const struct stat& status, uint uid)
{
    return isGuarded(status, uid)
        || ((status.st_uid == uid || status.st_uid == 0) && (status.st_mode & S_ISVTX) != 0);
}
}

bool DesktopActions::windowAction(WindowAction, const QPoint&)
{
    return false;
}

bool DesktopActions::toggleShowingDesktop()
{
    return false;
}

bool DesktopActions::switchDesktop(int)
{
    return false;
}

bool DesktopActions::hideFrontApplication()
{
    return false;
}

bool DesktopActions::isSafeToOpen(const QString& path, uint uid, QString* canonical, QString* reason)
{
    const QFileInfo file(path);
    // Resolves symbolic links, so that the checks below see the real file and its real folders,
    // not those of a link. Empty for a missing file or a dangling link.
    const QString real = file.canonicalFilePath();
    if (real.isEmpty())
        return refuse(reason, QStringLiteral("no such file"));
    struct stat status;
    // Folders, FIFOs and devices stop here.
    if (::stat(QFile::encodeName(real).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return refuse(reason, QStringLiteral("not a regular file"));
    if (!isGuarded(status, uid))
        return refuse(reason, QStringLiteral("the file is not owned by this user or root, or others may write it"));
    QString folder = QFileInfo(real).path();
    // Climbs to the root, since whoever can write a folder higher up could swap the whole branch
    // below it. For /home/ann/a.pdf it checks /home/ann, /home and then /. The path of "/" is "/"
    // again, so the test for it is what ends the loop.
    for (;;) {
        if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !isGuardedFolder(status, uid))
            return refuse(reason, QStringLiteral("the folder %1 is not owned by this user or root, or others may "
                                                 "write it").arg(folder));
        if (folder == QLatin1String("/"))
            break;
        folder = QFileInfo(folder).path();
    }
    *canonical = real;
    return true;
}

bool DesktopActions::openFile(const QString& path, QString* reason)
{
    QString canonical;
    QString refused;
    if (!isSafeToOpen(path, getuid(), &canonical, &refused)) {
        qCWarning(lcDesktopActions, "Not opening %s: %s", qPrintable(path), qPrintable(refused));
        return refuse(reason, refused);
    }
    // Passes the resolved path, the one that was checked, rather than the caller's, which may run
    // through links.
    if (!CommandRunner::instance().startDetached(QStringLiteral("xdg-open"), {canonical}))
        return refuse(reason, QStringLiteral("xdg-open could not be started"));
    return true;
}

DesktopActions& DesktopActions::instance()
{
    return PlatformService<DesktopActions>::get();
}

void DesktopActions::setInstance(DesktopActions* fake)
{
    PlatformService<DesktopActions>::set(fake);
}
