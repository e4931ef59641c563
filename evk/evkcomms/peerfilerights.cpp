/*
 * Finds the uid behind a loopback client and has PeerCredentials run file work under it. The path
 * functions take no uid: they act with the rights the calling thread has at that moment, which is
 * why they belong inside the work given to Run.
 */
#include "evk/evkcomms/peerfilerights.h"

#include "platform/peercredentials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>

#include <fcntl.h>
#include <unistd.h>

int PeerFileRights::PeerUidOf(const QTcpSocket* socket)
{
    if (!socket)
        return kUnidentified;
    bool ours = false;
    bool theirs = false;
    const quint32 ourAddress = socket->localAddress().toIPv4Address(&ours);
    const quint32 peerAddress = socket->peerAddress().toIPv4Address(&theirs);
    uint uid = 0;
    if (!ours || !theirs
        || !PeerCredentials::instance().loopbackPeerUid(ourAddress, socket->localPort(), peerAddress, socket->peerPort(), uid))
        return kUnidentified;
    return int(uid);
}

bool PeerFileRights::Run(int uid, const std::function<void()>& work)
{
    return uid != kUnidentified && PeerCredentials::instance().runAsUser(uint(uid), work);
}

bool PeerFileRights::MayCreate(const QString& path)
{
    // For /a/b/c.txt with only /a existing, the walk goes from /a/b to /a and checks that; the
    // root ends it at the latest.
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(folder) && folder != QDir::rootPath())
        folder = QFileInfo(folder).absolutePath();
    // AT_EACCESS checks with the rights in force on this thread, those Run switched to.
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

int PeerFileRights::OpenForWriting(const QString& path)
{
    // The result is not looked at: if a folder is still missing, open fails and sets errno.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}
