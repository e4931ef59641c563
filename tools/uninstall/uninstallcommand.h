#pragma once

#include <QString>
#include <QStringList>

// One command line of the uninstaller, as it would be typed: a program and its arguments.
struct UninstallCommand
{
    QString program;
    QStringList arguments;

    bool operator==(const UninstallCommand& other) const
    {
        return program == other.program && arguments == other.arguments;
    }
};

// Runs one command to its end and ignores its outcome. "rm" ("rm" <path>..., "rm" "-rf" <path>...)
// is done in this process by SafeRemoval, and "rmdir" <folder>... removes the folders that are empty
// and reached through no link, below a root other than "/" (others stay without counting as a
// failure); instead of running a program as root: "-rf" removes
// files, links and whole folders, plain "rm" files and links; no link is followed, and a path with
// a link or a folder others may write on the way is refused. A program named without a folder
// (killall) is a system program, found by TrustedPath::systemProgram; any other program path and
// every path given to "rm" go through PathMapper first. A program that is not there costs nothing;
// one that is there but not trusted (TrustedPath::isTrustedProgram for this process's user) is
// not started. Each refusal or failure is logged and the caller goes on. False when something was
// refused or failed, true when all went (nothing there counts as gone).
bool runUninstallCommand(const UninstallCommand& command);
