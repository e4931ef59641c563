#include "vorn/peerfiles.h"

#include "evk/evkcomms/peerfilerights.h"
#include "evk/evkcomms/serversocket.h"
#include "platform/peercredentials.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool PeerFiles::PeerUid(const EVKNODE& node, uint& uid)
{
    const int peer = ServerSocket::PeerUid(node);
    if (peer == PeerFileRights::kUnidentified)
        return false;
    uid = uint(peer);
    return true;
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
    // Not blocking, so that the open of a pipe without its other end returns at once.
    const int fd = PeerCredentials::instance().openAsUser(path, uid, flags | O_NONBLOCK, 0644);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = QStringLiteral("not a regular file");
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        reason = file.errorString();
        return false;
    }
    return true;
}
