#pragma once

// A server listening on a Unix-domain socket, driven as a QTcpServer: incomingConnection gets
// the accepted descriptors.

#include <QString>
#include <QTcpServer>

class QtUnixServerSocket : public QTcpServer
{
    Q_OBJECT
public:
    explicit QtUnixServerSocket(QObject* parent = nullptr);
    QtUnixServerSocket(const QString& path, QObject* parent = nullptr);

    // Listens on path, replacing any file there (its folder is made when missing). On failure
    // the server does not listen and path() stays empty.
    void setPath(const QString& path);
    QString path() const;
    // Stops listening and removes the socket file.
    void close();

private:
    QString thePath;
};

// The longest path a Unix-domain socket address holds on this system.
int maxUnixSocketPathLength();
