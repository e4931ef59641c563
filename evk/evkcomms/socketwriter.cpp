/*
 * Carries bytes to one connection by two routes: straight into a duplicated descriptor, or through
 * the Qt socket. Bytes wait in up to two places, oldest first: the Qt socket's buffer, then
 * theBacklog. The direct route is open only while nothing older waits, which keeps the stream in
 * order. Flush, Write and SendWaiting empty the backlog on the socket's thread, and OnBytesWritten
 * reopens the direct route once Qt's buffer has drained.
 */
#include "evk/evkcomms/socketwriter.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
// A piece beyond the third is not lost: LockedSendNow leaves it out of its count, so the callers
// treat it as unsent.
const int kMaxPieces = 3;

// Whether the socket's descriptor is the connection itself, not a proxy's.
bool direct(const QTcpSocket* socket)
{
    const QNetworkProxy::ProxyType proxy = socket->proxy().type();
    return proxy == QNetworkProxy::NoProxy
           || (proxy == QNetworkProxy::DefaultProxy && QNetworkProxy::applicationProxy().type() == QNetworkProxy::NoProxy);
}

// What of the pieces that were not sent: everything after the first 'sent' bytes.
void appendRest(QByteArray& out, std::initializer_list<SocketWriter::Piece> pieces, qint64 sent)
{
    // With pieces of 4, 10 and 6 bytes and 7 sent, the first is skipped, the second is appended
    // from offset 3 (7 bytes) and the third whole.
    for (const SocketWriter::Piece& piece : pieces) {
        const qint64 done = qMin(sent, piece.size);
        sent -= done;
        if (done < piece.size)
            out.append(piece.data + done, int(piece.size - done));
    }
}
}

SocketWriter::SocketWriter(QTcpSocket* socket)
    : theSocket(socket)
{
    const qintptr descriptor = socket->socketDescriptor();
    // If the duplication fails, theDescriptor is negative, as behind a proxy: Send answers Closed
    // and Write uses the Qt socket.
    if (descriptor >= 0 && socket->state() == QAbstractSocket::ConnectedState && direct(socket))
        theDescriptor = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
    // Bytes that Qt already holds must leave before the first direct send.
    theSocketBuffered = socket->bytesToWrite() > 0;
}

std::shared_ptr<SocketWriter> SocketWriter::Create(QTcpSocket* socket)
{
    const std::shared_ptr<SocketWriter> writer(new SocketWriter(socket));
    // The slots hold only a weak pointer: a shared one would keep the writer alive for as long as
    // the socket's connections exist.
    const std::weak_ptr<SocketWriter> weak = writer;
    // Direct connections: these run on the socket's thread, the moment Qt acts.
    writer->theStateConnection
        = QObject::connect(socket, &QAbstractSocket::stateChanged, [weak](QAbstractSocket::SocketState state) {
              if (state == QAbstractSocket::ConnectedState)
                  return;
              if (const std::shared_ptr<SocketWriter> alive = weak.lock())
                  alive->Close();
          });
    writer->theDrainConnection = QObject::connect(socket, &QIODevice::bytesWritten, [weak](qint64) {
        if (const std::shared_ptr<SocketWriter> alive = weak.lock())
            alive->OnBytesWritten();
    });
    writer->theDestroyedConnection = QObject::connect(socket, &QObject::destroyed, [weak] {
        if (const std::shared_ptr<SocketWriter> alive = weak.lock())
            alive->Close();
    });
    return writer;
}

SocketWriter::~SocketWriter()
{
    QObject::disconnect(theStateConnection);
    QObject::disconnect(theDrainConnection);
    QObject::disconnect(theDestroyedConnection);
    Close();
}

void SocketWriter::Close()
{
    // Reached from two signals and from the destructor, so a second call finds -1 and does
    // nothing. The mutex is recursive, so a state change signalled during a Qt write made under
    // the lock can enter here without a deadlock.
    QMutexLocker lock(&theMutex);
    if (theDescriptor < 0)
        return;
    ::close(theDescriptor);
    theDescriptor = -1;
}

void SocketWriter::OnBytesWritten()
{
    // The signal also comes after a partial write; the flag falls only when the whole buffer is
    // gone.
    if (theSocket->bytesToWrite() == 0)
        theSocketBuffered = false;
}

SocketWriter::SendResult SocketWriter::Send(std::initializer_list<Piece> pieces)
{
    QMutexLocker lock(&theMutex);
    if (theDescriptor < 0)
        return Closed;
    // With anything older waiting, nothing is sent now and all the pieces join the end of the
    // backlog.
    const qint64 sent = theBacklog.isEmpty() && !theSocketBuffered ? LockedSendNow(pieces) : 0;
    appendRest(theBacklog, pieces, sent);
    if (theBacklog.isEmpty())
        return Sent;
    theBacklogWaiting = true;
    return Queued;
}

bool SocketWriter::Write(std::initializer_list<Piece> pieces)
{
    QMutexLocker lock(&theMutex);
    // If this moved any bytes, theSocketBuffered is now set and the new pieces follow them through
    // the Qt socket.
    if (!LockedFlush())
        return false;
    qint64 sent = theSocketBuffered || theDescriptor < 0 ? 0 : LockedSendNow(pieces);
    for (const Piece& piece : pieces) {
        const qint64 done = qMin(sent, piece.size);
        sent -= done;
        if (done == piece.size)
            continue;
        // Set before the write: should Qt report the drain from inside it, a later assignment
        // would leave the flag up with nothing in the buffer to clear it.
        theSocketBuffered = true;
        if (theSocket->write(piece.data + done, piece.size - done) != piece.size - done)
            return false;
    }
    return true;
}

bool SocketWriter::Flush()
{
    QMutexLocker lock(&theMutex);
    return LockedFlush();
}

void SocketWriter::Hold(std::initializer_list<Piece> pieces)
{
    QMutexLocker lock(&theMutex);
    appendRest(theBacklog, pieces, 0);
    // Holding only empty pieces on an empty backlog leaves nothing to wake for.
    theBacklogWaiting = !theBacklog.isEmpty();
}

bool SocketWriter::SendWaiting()
{
    QMutexLocker lock(&theMutex);
    if (theBacklog.isEmpty())
        return true;
    if (!theSocketBuffered) {
        // Of 1000 waiting bytes the descriptor may take 600; those are removed and LockedFlush
        // hands the other 400 to Qt.
        const qint64 sent = LockedSendNow({{theBacklog.constData(), theBacklog.size()}});
        theBacklog.remove(0, int(sent));
        if (theBacklog.isEmpty()) {
            theBacklogWaiting = false;
            return true;
        }
    }
    return LockedFlush();
}

bool SocketWriter::LockedFlush()
{
    if (theBacklog.isEmpty())
        return true;
    // The backlog is emptied before the write, so a call that comes back in during it cannot write
    // the same bytes twice.
    const QByteArray waiting = theBacklog;
    theBacklog.clear();
    theBacklogWaiting = false;
    theSocketBuffered = true;
    return theSocket->write(waiting) == waiting.size();
}

// The leading bytes of the pieces that the descriptor took without blocking. A refusal (a full
// buffer, a broken connection) sends nothing here: the Qt socket then meets it and reports it as
// it reports any failed write.
qint64 SocketWriter::LockedSendNow(std::initializer_list<Piece> pieces)
{
    if (theDescriptor < 0)
        return 0;
    iovec vectors[kMaxPieces];
    msghdr message{};
    message.msg_iov = vectors;
    for (const Piece& piece : pieces) {
        if (message.msg_iovlen == kMaxPieces)
            break;
        vectors[message.msg_iovlen].iov_base = const_cast<char*>(piece.data);
        vectors[message.msg_iovlen].iov_len = size_t(piece.size);
        ++message.msg_iovlen;
    }
    ssize_t sent;
    // MSG_DONTWAIT keeps a full buffer from blocking the caller under the lock, and MSG_NOSIGNAL
    // turns a broken connection into an error instead of a SIGPIPE. An interrupted call took no
    // bytes and is simply repeated.
    do
        sent = ::sendmsg(theDescriptor, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (sent < 0 && errno == EINTR);
    return sent < 0 ? 0 : sent;
}
