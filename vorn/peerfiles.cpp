#include "vorn/peerfiles.h"

#include "evk/evkcomms/commonsocket.h"
#include "platform/peercredentials.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool PeerFiles::PeerUid(const EVKNODE& node, uint& uid)
{
    quint32 ourAddress = 0, peerAddress = 0;
    quint16 ourPort = 0, peerPort = 0;
    {
        QMutexLocker lock(&CommonSocket::theMutex);
        const QTcpSocket* socket = nullptr;
        for (const auto& entry : CommonSocket::theSockets) {
            if (entry.second == node) {
                socket = entry.first;
                break;
            }
        }
        if (!socket)
            return false;
        bool ours = false, theirs = false;
        ourAddress = socket->localAddress().toIPv4Address(&ours);
        peerAddress = socket->peerAddress().toIPv4Address(&theirs);
        if (!ours || !theirs)
            return false;
        ourPort = socket->localPort();
        peerPort = socket->peerPort();
    }
    return PeerCredentials::instance().loopbackPeerUid(ourAddress, ourPort, peerAddress, peerPort, uid);
}

bool PeerFiles::Open(const EVKNODE& node, const QString& path, Access access, QFile& file, QString& reason)
{
    uint uid = 0;
    if (!PeerUid(node, uid)) {
        reason = QStringLiteral("the caller could not be identified");
        return false;
    }
    int flags = O_RDONLY;
    QIODevice::OpenMode mode = QIODevice::ReadOnly;
    if (access == Write) {
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        mode = QIODevice::WriteOnly;
    } else if (access == Append) {
        flags = O_WRONLY | O_CREAT | O_APPEND;
        mode = QIODevice::WriteOnly | QIODevice::Append;
    }
    const int fd = PeerCredentials::instance().openAsUser(path, uid, flags, 0644);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        reason = file.errorString();
        return false;
    }
    return true;
}
