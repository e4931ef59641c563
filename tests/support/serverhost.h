#pragma once

// The framework server inside a test process, on a thread of its own, listening on a free
// loopback port. Tests talk to it from the test thread through blocking peers.

#include "threadrunner.h"

#include <functional>

class ServerSocket;

class ServerHost
{
public:
    ServerHost();
    // Deletes the server on its thread and ends the thread.
    ~ServerHost();

    ServerHost(const ServerHost&) = delete;
    ServerHost& operator=(const ServerHost&) = delete;

    quint16 port() const { return thePort; }
    ServerSocket* server() const { return theServer; }
    // Runs the function on the server's thread and waits for it.
    void run(const std::function<void()>& function);

private:
    ThreadRunner theRunner;
    ServerSocket* theServer = nullptr;
    quint16 thePort = 0;
};
