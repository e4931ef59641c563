#pragma once

// The daemon's view of the framework log's active options. The log keeps its mask to itself, so
// the daemon reads the options it starts with as the log does (the ini keys log*, "y" for on)
// and records every change it makes.

class DaemonLog
{
public:
    // The mask the ini file configures.
    static int Configured();
    // The mask in force: the configured one until the daemon sets another.
    static int Options();
    // EVKLog::SetOptions, remembered.
    static void SetOptions(int mask);

    enum : int { kDebugHigh = 0x200 };
};
