#pragma once

// A stream connection to a Unix-domain socket, driven as a QTcpSocket.

#include <QTcpSocket>

class QtUnixSocket : public QTcpSocket
{
    Q_OBJECT
public:
    explicit QtUnixSocket(QObject* parent = nullptr);

    // Connects to the socket at path; false when it cannot (nobody listens, the path does not fit
    // a socket address).
    bool connectTo(const QString& path);
};
