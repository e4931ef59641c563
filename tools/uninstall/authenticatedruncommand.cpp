/*
 * Launches a program detached with root rights and reports only whether the launch worked, not how
 * the program ends. Without root rights, the command becomes pkexec /usr/bin/env NAME=value path
 * arguments, so that env sets the variables again behind pkexec.
 */
#include "tools/uninstall/authenticatedruncommand.h"

#include "platform/commandrunner.h"
#include "platform/useridentity.h"

#include <cstdio>

namespace {
const int kStartFailed = -1;

QStringList handedOnEnvironment()
{
    QStringList assignments;
    for (const char* name : {"DISPLAY", "XAUTHORITY", "VORN_ROOT"}) {
        // A variable set to nothing is still handed on, as NAME= with no value.
        if (qEnvironmentVariableIsSet(name))
            assignments << QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name);
    }
    return assignments;
}
}

int AuthenticatedRunCommand(const QString& path, const QStringList& arguments)
{
    const CommandRunner& runner = CommandRunner::instance();
    bool started = false;
    if (UserIdentity::instance().isPrivileged()) {
        started = runner.startDetached(path, arguments);
    } else {
        const QStringList command = QStringList{QStringLiteral("/usr/bin/env")} + handedOnEnvironment()
            + QStringList{path} + arguments;
        started = runner.startDetached(QStringLiteral("/usr/bin/pkexec"), command);
    }
    if (started)
        return 0;
    std::printf("Failed to execute privileged command %d!\n", kStartFailed);
    std::fflush(stdout);
    return kStartFailed;
}
