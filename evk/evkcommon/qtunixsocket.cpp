#include "evk/evkcommon/qtunixsocket.h"

#include "evk/evkcommon/qtunixserversocket.h"

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

QtUnixSocket::QtUnixSocket(QObject* parent)
    : QTcpSocket(parent)
{
}

bool QtUnixSocket::connectTo(const QString& path)
{
    const QByteArray bytes = path.toLatin1();
    // A longer path would name another socket once cut to fit.
    if (bytes.isEmpty() || bytes.size() > maxUnixSocketPathLength())
        return false;
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(bytes.size()));
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        ::close(descriptor);
        return false;
    }
    if (!setSocketDescriptor(descriptor, ConnectedState, ReadWrite)) {
        ::close(descriptor);
        return false;
    }
    return true;
}
