#include "tools/uninstall/uninstallstart.h"
#include "tools/uninstall/installedfiles.h"
#include "tools/uninstall/welcome.h"

#include "platform/useridentity.h"

#include <cstdio>

UninstallMode uninstallModeFor(const QStringList& arguments)
{
    const QString first = arguments.value(0);
    if (first == QLatin1String("-s"))
        return UninstallMode::Silent;
    if (first == QLatin1String("-auth"))
        return UninstallMode::Interactive;
    return UninstallMode::Authorise;
}

std::optional<int> prepareUninstall(UninstallMode mode)
{
    // Removing files dpkg tracks would leave it believing they are there.
    if (InstalledFiles::installedByPackage()) {
        std::fprintf(stderr, "%s\n", InstalledFiles::kRemoveWithPackageManager);
        std::fflush(stderr);
        return 1;
    }
    if (mode == UninstallMode::Authorise) {
        Welcome::Authorise();
        return 0;
    }
    if (mode == UninstallMode::Silent && !UserIdentity::instance().isPrivileged()) {
        std::fprintf(stderr, "%s\n", Welcome::kNeedsRoot);
        std::fflush(stderr);
        return 1;
    }
    return std::nullopt;
}

void startUninstall(UninstallMode mode, Welcome& dialog)
{
    if (mode == UninstallMode::Silent)
        dialog.OnContinue();
    else
        dialog.show();
}
