#include "tools/uninstall/welcome.h"
#include "tools/uninstall/authenticatedruncommand.h"

#include "platform/useridentity.h"

#include <QFile>

#include <cstdio>

void Welcome::Authorise()
{
    // What this host does in place of the system's authorisation dialog.
    std::printf("%s\n", UserIdentity::instance().isPrivileged() ? "VORN Uninstall: already root, starting the uninstaller"
                                                                : "VORN Uninstall: asking for administrator rights through pkexec");
    std::fflush(stdout);
    // This very program, wherever it was started from; argv[0] could name anything.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    AuthenticatedRunCommand(self, {QStringLiteral("-auth")});
}
