#pragma once

// STAND-IN: programs set the framework's port here before the start; the socket engine replaces
// this file.

class CommonSocket
{
public:
    // Default TCP port of client and server.
    static int theDefaultPort;
};
