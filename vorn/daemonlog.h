#pragma once

// The daemon's view of the framework log's active options: the ini file's (EVKLog::Configured)
// until the daemon sets others, each change recorded.

class DaemonLog
{
public:
    // The mask in force: the configured one until the daemon sets another.
    static int Options();
    // EVKLog::SetOptions, remembered.
    static void SetOptions(int mask);
};
