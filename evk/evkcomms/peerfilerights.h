#pragma once

// A server touches the files its clients name with the client's own file-system rights: those of
// the uid owning the client's end of its loopback connection. What a client may not do itself,
// the server does not do for it; a client that cannot be identified gets nothing done.

#include <QString>

#include <functional>

class QTcpSocket;

class PeerFileRights
{
public:
    static const int kUnidentified = -1;

    // The uid owning the peer's end of the connection; kUnidentified when either end is not an
    // IPv4 loopback address or no such socket is found.
    static int PeerUidOf(const QTcpSocket* socket);
    // Runs work with uid's file-system rights on the calling thread (uid 0: as it is); false, work
    // not run, for kUnidentified or when those rights cannot be taken.
    static bool Run(int uid, const std::function<void()>& work);
    // Whether uid could create path with the folders it lacks: the nearest folder that exists on
    // its way may be written and searched by uid. Call inside Run.
    static bool MayCreate(const QString& path);
    // open(2) for writing (created or truncated, a link as the last part refused), with the
    // folders it lacks made first; -1 with errno set. Call inside Run for a client's path.
    static int OpenForWriting(const QString& path);
};
