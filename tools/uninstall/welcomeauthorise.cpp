#include "tools/uninstall/welcome.h"
#include "tools/uninstall/authenticatedruncommand.h"

#include "platform/pathmapper.h"
#include "platform/trustedpath.h"
#include "platform/useridentity.h"

#include <cstdio>

bool Welcome::Authorise()
{
    // What this host does in place of the system's authorisation dialog.
    std::printf("%s\n", UserIdentity::instance().isPrivileged() ? "VORN Uninstall: already root, starting the uninstaller"
                                                                : "VORN Uninstall: asking for administrator rights through pkexec");
    std::fflush(stdout);
    // This very program, wherever it was started from; argv[0] could name anything. It runs as
    // root next, so not when another user could have changed it.
    const QString self = PathMapper::runningExecutable();
    QString reason;
    if (!TrustedPath::isTrustedProgram(self, UserIdentity::instance().currentUid(), &reason)) {
        std::fprintf(stderr, "VORN Uninstall: not starting %s as root: %s\n", qPrintable(self), qPrintable(reason));
        std::fflush(stderr);
        return false;
    }
    return AuthenticatedRunCommand(self, {QStringLiteral("-auth")}) == 0;
}
