#include "vorn-tuio/installermodes.h"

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

const char* const kLaunchAgentPlist = "/Library/LaunchAgents/com.brellin.vorntuio.plist";

namespace {

void logLine(const QString& message)
{
    SystemLog::instance().write(SystemLog::Information, QStringLiteral("VORN TUIO"), message);
}

void removeUserLoginItem()
{
    logLine(QStringLiteral("Removing VORN TUIO login item for user id %1 if it exists")
                .arg(UserIdentity::instance().currentUid()));
    setLoginItemEnabled(false);
}

void install()
{
    logLine(QStringLiteral("Removing old VORN TUIO global login item if it exists"));
    setGlobalLoginItemEnabled(false, false);

    // sudo runs the resolved executable, never a path the caller put in argv[0], and only from
    // the installer's pass as root: a user's run would only ask for passwords.
    if (UserIdentity::instance().isPrivileged())
        runAsEveryLocalUser(PathMapper::runningExecutable(), {QStringLiteral("-install"), QStringLiteral("-phase2")});

    const QString link = PathMapper::map(installerLinkPath());
    QDir().mkpath(QFileInfo(link).path());
    QFile target(runningBundlePath());
    if (!target.link(link))
        logLine(QStringLiteral("Failed to create symbolic link to VORN TUIO. Error: %1").arg(target.errorString()));
}

void uninstall()
{
    QFile plist(PathMapper::map(QString::fromLatin1(kLaunchAgentPlist)));
    if (!plist.remove())
        logLine(QStringLiteral("Failed to remove launch agent plist. Error: %1").arg(plist.errorString()));
}

} // namespace

QString installerLinkPath()
{
    return QStringLiteral("/Applications/Utilities/") + QFileInfo(runningBundlePath()).fileName();
}

InstallerMode installerModeOf(int argc, const char* const* argv)
{
    InstallerMode mode = InstallerMode::None;
    bool phase2 = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-install") == 0)
            mode = InstallerMode::Install;
        else if (std::strcmp(argv[i], "-uninstall") == 0)
            mode = InstallerMode::Uninstall;
        else if (std::strcmp(argv[i], "-phase2") == 0)
            phase2 = true;
    }
    if (mode == InstallerMode::Install && phase2)
        return InstallerMode::InstallPhase2;
    return mode;
}

void performInstallerMode(InstallerMode mode)
{
    switch (mode) {
    case InstallerMode::None:
        return;
    case InstallerMode::InstallPhase2:
        removeUserLoginItem();
        return;
    case InstallerMode::Install:
        install();
        return;
    case InstallerMode::Uninstall:
        uninstall();
        return;
    }
}

void handleInstallerOptions(int argc, char** argv)
{
    const InstallerMode mode = installerModeOf(argc, argv);
    if (mode == InstallerMode::None)
        return;
    performInstallerMode(mode);
    std::exit(0);
}

} // namespace vorntuio
