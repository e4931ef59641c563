#include "evk/evkcommon/qtunixserversocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int maxUnixSocketPathLength()
{
    return int(sizeof(sockaddr_un::sun_path)) - 1; // room for the closing NUL
}

QtUnixServerSocket::QtUnixServerSocket(QObject* parent)
    : QTcpServer(parent)
{
}

QtUnixServerSocket::QtUnixServerSocket(const QString& path, QObject* parent)
    : QTcpServer(parent)
{
    setPath(path);
}

void QtUnixServerSocket::setPath(const QString& path)
{
    thePath.clear();
    const QByteArray bytes = path.toLatin1();
    if (bytes.isEmpty() || bytes.size() > maxUnixSocketPathLength()) {
        qWarning("QtUnixServerSocket: the socket path %s is longer than %d bytes; no control channel",
                 bytes.constData(), maxUnixSocketPathLength());
        return;
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return;
    QDir().mkpath(QFileInfo(path).path());
    ::unlink(bytes.constData());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return;
    }
    if (::listen(descriptor, 5) != 0 || !setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        ::unlink(bytes.constData());
        return;
    }
    thePath = path;
}

QString QtUnixServerSocket::path() const
{
    return thePath;
}

void QtUnixServerSocket::close()
{
    QTcpServer::close();
    if (!thePath.isEmpty()) {
        QFile::remove(thePath);
        thePath.clear();
    }
}
