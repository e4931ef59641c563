#pragma once

// Loading the virtual HID extension for the tray agent. There is no such extension on this
// system: the command is the [vorn] ini key "kextload" (a program, run with the extension's path
// as its only argument); without one nothing runs and the load counts as done.

#include <QString>

class KextLoader
{
public:
    // The command's exit code; 0 when none is configured, -1 when it did not run to its end.
    static int Load(const QString& kextPath);

    static int theTimeoutMs;
};
