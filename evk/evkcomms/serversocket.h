#pragma once

// STAND-IN: the framework server as far as the start needs it (it listens and is deleted at
// shutdown); it accepts no framework traffic. The server socket replaces this file.

#include <QTcpServer>

class ServerSocket : public QTcpServer
{
    Q_OBJECT
public:
    ServerSocket();
    ~ServerSocket() override;

    static ServerSocket* theInstance;
};
