#pragma once

// Writes records to one identified connection from any thread, each record whole and in the order
// of the writes. A thread that sends a message writes its first block straight into the
// connection's descriptor when nothing else waits to go out, so the socket's own thread is not
// woken for it; what the descriptor does not take at once waits here and the socket's thread
// moves it into the Qt socket (Flush) before anything it writes itself.
//
// The descriptor is a duplicate of the socket's, closed as soon as the socket leaves the connected
// state or goes away: a write from another thread can never reach a descriptor number that the
// socket closed and the process reused. Locks: theMutex guards the descriptor and the backlog; it
// is taken after CommonSocket::theMutex and never together with a channel's theSendMutex.

#include <QByteArray>
#include <QMetaObject>
#include <QRecursiveMutex>

#include <atomic>
#include <initializer_list>
#include <memory>

class QTcpSocket;

class SocketWriter
{
public:
    struct Piece
    {
        const char* data;
        qint64 size;
    };

    enum SendResult {
        Sent,   // the descriptor took every byte
        Queued, // some bytes wait for the socket's thread: wake it
        Closed  // nothing was taken: the connection is no longer up
    };

    // On the socket's thread, for a connected socket. A socket behind a proxy gets no descriptor:
    // everything then goes through the Qt socket. Shared, so that the socket's signals reach
    // only a writer that is still there, whichever thread lets go of it last.
    static std::shared_ptr<SocketWriter> Create(QTcpSocket* socket);
    ~SocketWriter();

    SocketWriter(const SocketWriter&) = delete;
    SocketWriter& operator=(const SocketWriter&) = delete;

    // The socket this writer writes to; compared, never used, off the socket's thread.
    QTcpSocket* Socket() const { return theSocket; }

    // Any thread: the pieces as one unit after everything written before.
    SendResult Send(std::initializer_list<Piece> pieces);
    // The socket's thread: what waits, then the pieces. False when the Qt socket refused bytes.
    bool Write(std::initializer_list<Piece> pieces);
    // The socket's thread: moves what waits into the Qt socket. False when it refused the bytes.
    bool Flush();
    // The socket's thread: the pieces wait for SendWaiting, ahead of anything sent meanwhile.
    void Hold(std::initializer_list<Piece> pieces);
    // The socket's thread: what waits, straight into the descriptor while nothing is in the Qt
    // socket's buffer, the rest through the Qt socket. False when the Qt socket refused bytes.
    bool SendWaiting();
    // Whether bytes wait for Flush. A sender that queued has been told so and wakes the socket's
    // thread after setting this, so a reader that just missed it is woken again.
    bool HasBacklog() const { return theBacklogWaiting.load(); }

private:
    explicit SocketWriter(QTcpSocket* socket);
    bool LockedFlush();
    qint64 LockedSendNow(std::initializer_list<Piece> pieces);
    void Close();
    void OnBytesWritten();

    QRecursiveMutex theMutex;
    QTcpSocket* const theSocket;
    int theDescriptor = -1;
    QByteArray theBacklog;
    // The Qt socket's own buffer holds bytes: nothing may pass it. Set under theMutex by the
    // socket's thread when it writes through the Qt socket, cleared by that thread once drained.
    std::atomic<bool> theSocketBuffered{false};
    std::atomic<bool> theBacklogWaiting{false};
    QMetaObject::Connection theStateConnection;
    QMetaObject::Connection theDrainConnection;
    QMetaObject::Connection theDestroyedConnection;
};
