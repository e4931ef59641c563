/*
 * Handles the command-line modes that install or uninstall a product instead of running it.
 * handleInstallerOptions derives the mode from the arguments, performs it and ends the process;
 * without a mode it returns and the program goes on. A privileged install starts the same
 * executable again for the local users with "-phase2" added, and those runs do only the per-user
 * part. An uninstall does so only if the product has a user pass.
 */
#include "appkit/installer/installermodes.h"

#include "platform/commandwords.h"
#include "platform/loginitems.h"
#include "platform/pathmapper.h"
#include "platform/systemlog.h"
#include "platform/useridentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>

namespace vorntuio {

namespace {

void logLine(const InstallerProduct& product, const QString& message)
{
    SystemLog::instance().write(SystemLog::Information, product.name, message);
}

// sudo runs the resolved executable, never a path the caller put in argv[0], and only from the
// installer's pass as root: a user's run would only ask for passwords.
void runEveryUsersPass(const QString& modeWord)
{
    if (UserIdentity::instance().isPrivileged())
        runAsEveryLocalUser(PathMapper::runningExecutable(), {modeWord, QStringLiteral("-phase2")});
}

void removeUserLoginItem(const InstallerProduct& product)
{
    // Logged before the call and worded "if it exists", because the item is switched off without
    // first checking for it.
    logLine(product, QStringLiteral("Removing %1 login item for user id %2 if it exists")
                         .arg(product.name)
                         .arg(UserIdentity::instance().currentUid()));
    setLoginItemEnabled(false);
}

void install(const InstallerProduct& product)
{
    logLine(product, QStringLiteral("Removing old %1 global login item if it exists").arg(product.name));
    setGlobalLoginItemEnabled(false, false);
    // The "-phase2" added to this word makes the started copies resolve to InstallPhase2, so they
    // remove a login item and do not come back here to start further passes.
    runEveryUsersPass(QStringLiteral("-install"));

    const QString link = PathMapper::map(installerLinkPath());
    // The link's parent folder has to exist before the link can be made.
    QDir().mkpath(QFileInfo(link).path());
    QFile target(runningBundlePath());
    // The running bundle is what the link points to. A failure is only logged and does not stop
    // the install.
    if (!target.link(link))
        logLine(product, QStringLiteral("Failed to create symbolic link to %1. Error: %2").arg(product.name, target.errorString()));
}

void uninstall(const InstallerProduct& product)
{
    // Products without a user pass skip the per-user runs, as those would have nothing to do.
    if (product.uninstallUserPass)
        runEveryUsersPass(QStringLiteral("-uninstall"));
    QFile plist(PathMapper::map(product.launchAgentPlist));
    if (!plist.remove())
        logLine(product, QStringLiteral("Failed to remove launch agent plist. Error: %1").arg(plist.errorString()));
}

} // namespace

QString installerLinkPath()
{
    // The link keeps the bundle's own file name, so a bundle called "X.app" is linked as
    // "/Applications/Utilities/X.app".
    return QStringLiteral("/Applications/Utilities/") + QFileInfo(runningBundlePath()).fileName();
}

InstallerMode installerModeOf(int argc, const char* const* argv, bool uninstallHasUserPass)
{
    InstallerMode mode = InstallerMode::None;
    bool phase2 = false;
    for (int i = 0; i < argc; ++i) {
        // Who asks for the usage text has it, and nothing installed or removed.
        if (CommandWords::isHelp(QString::fromLocal8Bit(argv[i])))
            return InstallerMode::None;
        // A later mode word replaces an earlier one, so "-install -uninstall" means uninstall.
        // "-phase2" is only noted here and applied after the loop, so it may stand before or after
        // the mode word; alone it selects no mode.
        if (std::strcmp(argv[i], "-install") == 0)
            mode = InstallerMode::Install;
        else if (std::strcmp(argv[i], "-uninstall") == 0)
            mode = InstallerMode::Uninstall;
        else if (std::strcmp(argv[i], "-phase2") == 0)
            phase2 = true;
    }
    if (mode == InstallerMode::Install && phase2)
        return InstallerMode::InstallPhase2;
    // Without a user pass "-phase2" changes nothing, and "-uninstall -phase2" stays a plain
    // Uninstall.
    if (mode == InstallerMode::Uninstall && phase2 && uninstallHasUserPass)
        return InstallerMode::UninstallPhase2;
    return mode;
}

void performInstallerMode(InstallerMode mode, const InstallerProduct& product)
{
    switch (mode) {
    case InstallerMode::None:
        return;
    case InstallerMode::InstallPhase2:
        removeUserLoginItem(product);
        return;
    case InstallerMode::Install:
        install(product);
        return;
    case InstallerMode::Uninstall:
        uninstall(product);
        return;
    case InstallerMode::UninstallPhase2:
        // Checked again because this function can be called with a mode that did not come from
        // installerModeOf.
        if (product.uninstallUserPass)
            product.uninstallUserPass();
        return;
    }
}

void handleInstallerOptions(int argc, char** argv, const InstallerProduct& product)
{
    const InstallerMode mode = installerModeOf(argc, argv, bool(product.uninstallUserPass));
    if (mode == InstallerMode::None)
        return;
    performInstallerMode(mode, product);
    // The exit code is 0 whatever happened, so failures of the steps show only in the log.
    std::exit(0);
}

} // namespace vorntuio
