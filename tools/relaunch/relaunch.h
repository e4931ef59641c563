#pragma once

#include <QStringList>

// relaunch <application path> <pid>: waits for the process to end, then starts the application
// again with the single argument "restartedFromSleep". The process is looked for up to checks
// times, intervalMs apart (about a minute in all); still running after the last check, nothing
// is started. An ".app" bundle folder starts the program inside it.
struct Relaunch
{
    static constexpr int kChecks = 180;
    static constexpr int kCheckIntervalMs = 1000 / 3;

    // arguments: the command line without the program name. Returns the exit status: 0 for -h or
    // --help (the usage text on standard output); 1 for a wrong number of arguments ("Wrong number
    // of arguments" on standard output, the usage text on standard error); else 0 (also when
    // nothing could be started).
    static int run(const QStringList& arguments, int checks = kChecks, int intervalMs = kCheckIntervalMs);
};
