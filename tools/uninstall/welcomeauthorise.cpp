#include "tools/uninstall/welcome.h"
#include "tools/uninstall/authenticatedruncommand.h"

#include <QFile>

#include <cstdio>

void Welcome::Authorise()
{
    std::printf("MacAuthorise\n");
    std::fflush(stdout);
    // This very program, wherever it was started from; argv[0] could name anything.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    AuthenticatedRunCommand(self, {QStringLiteral("-auth")});
}
