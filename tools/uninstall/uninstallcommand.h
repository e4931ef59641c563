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
// is done in this process instead of running a program found through the search path as root:
// "-rf" removes files, links and whole folders (a link is removed, never followed), plain "rm"
// removes files and links and leaves a folder. Every other program runs through CommandRunner.
// Program paths and the paths given to "rm" go through PathMapper first; a removal that fails is
// logged and the caller goes on.
void runUninstallCommand(const UninstallCommand& command);
