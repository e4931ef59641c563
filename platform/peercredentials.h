#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Who is at the other end of a loopback TCP connection, and opening a file with that user's
// rights: what the root daemon does before it reads or writes a path that a client gave, so that
// the client gets no access it does not have itself.
class PeerCredentials
{
public:
    virtual ~PeerCredentials() = default;

    // The uid owning the peer's end of one of our loopback connections: the socket in
    // /proc/net/tcp (or tcp6, IPv4-mapped) whose local end is peerAddress:peerPort and whose
    // remote end is ourAddress:ourPort. Addresses are IPv4 in host order. False when there is no
    // such socket or either end is not a loopback address.
    virtual bool loopbackPeerUid(quint32 ourAddress, quint16 ourPort, quint32 peerAddress, quint16 peerPort,
                                 uint& uid) const;

    // open(2) of path with the file-system rights of uid (its primary and supplementary groups),
    // switched on the calling thread only and back before returning; O_NOFOLLOW and O_CLOEXEC are
    // added, so a symbolic link as the last part is refused. uid 0 opens with the process's own
    // rights. A process without root rights opens only for its own uid (EPERM otherwise); a uid
    // without an account is refused (EACCES). Returns the descriptor, or -1 with errno set.
    virtual int openAsUser(const QString& path, uint uid, int flags, int mode = 0644) const;

    // Runs work with the file-system rights of uid on the calling thread, as openAsUser opens, and
    // switches back afterwards, also when work throws: every path work touches (mkdir, rename,
    // unlink, chmod, open) is then checked as that user's. The same rules for uid 0, for a process
    // without root rights and for a uid without an account; false with errno set, and work not
    // run, when the rights cannot be taken.
    virtual bool runAsUser(uint uid, const std::function<void()>& work) const;

    static PeerCredentials& instance();
    // Tests put a fake in place; null restores the system implementation.
    static void setInstance(PeerCredentials* fake);
};
