#pragma once

// The library's framework inside the host process: opened by HXApiOpen, closed by HXApiClose.

#include <atomic>

class ApiLibrary
{
public:
    // Starts the framework, then the post thread of the local daemon; nothing while open.
    static void Open();
    // Post threads, event thread, then the framework, in that order; nothing while closed.
    static void Close();

    // True from the end of Open until Close; event registrations other than configuration
    // records need it.
    static std::atomic<bool> evkOk;
    // The framework can carry requests: from its application hook until Close stops it.
    static std::atomic<bool> theFrameworkRunning;
};

// The framework start of the library: its identity, the message dispatcher, the daemon's port
// (kVornDaemonPort), then EVKExec as a window-less client without an event loop of its own. Returns EVKExec's result.
int EVKMain(int argc, char** argv);
