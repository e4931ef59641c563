// The bytes a local peer sends the framework's server: identification, control records, headers
// and their blocks, acknowledgements, aborts and keep-alives, over the real server socket. The
// server must never read outside what it received, crash, hang or keep anything of a peer once
// it is forgotten.
//
// Input: up to four connections one after another, each a 16-bit little-endian length and that
// many bytes, which the peer writes and then closes its sending side. The server's state is kept
// from one connection of an input to the next (a peer may come back) and reset after the input.
// Blocks hold at most 256 bytes here instead of 65535, so that messages of several blocks fit in
// an input.

#include "evk/evkcomms/inflatebudget.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkstart.h"
#include "evk/evkcommon/messagedispatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
const int kConnections = 4;
const int kConnectionWaitMs = 2000;
const int kBlockSize = 256;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_framing: %s\n", what);
        std::abort();
    }
}

// Runs nothing: the server's own commands would reach the database and the file system.
class QuietDispatcher : public MessageDispatcher
{
public:
    using MessageDispatcher::MessageDispatcher;
    void Dispatch(const EVKMessageType&) override {}

    static MessageDispatcher* Make(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peer,
                                   const EVKNODE& node, EVKDispatchThread& thread)
    {
        return new QuietDispatcher(args, response, peer, node, thread);
    }
};

class FuzzServer : public ServerSocket
{
public:
    // Takes one end of a connected pair as a client's connection.
    void Accept(int descriptor)
    {
        incomingConnection(descriptor);
        OnConnect();
    }
    // Forgets every peer, ending its dispatch thread.
    void ForgetAll()
    {
        std::vector<ControlPtr> controls;
        {
            QMutexLocker lock(&theMutex);
            for (const auto& entry : _theSocketControl)
                controls.push_back(entry.second);
        }
        for (const ControlPtr& control : controls)
            _DoAbort(control, true);
    }
    bool Empty()
    {
        QMutexLocker lock(&theMutex);
        return _theSocketControl.empty() && theDispatchThreads.empty();
    }
};

FuzzServer* theServer = nullptr;

void Drain(int descriptor)
{
    char sink[65536];
    while (::read(descriptor, sink, sizeof sink) > 0) {
    }
}

// One connection: the bytes written as the server takes them, then the peer's sending side closed;
// done when the server has closed the connection or read everything and seen the end.
void Connect(const uint8_t* data, size_t size)
{
    int pair[2];
    Require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0, "socketpair");
    const int peer = pair[1];
    ::fcntl(peer, F_SETFL, O_NONBLOCK);
    const QList<QTcpSocket*> before = theServer->findChildren<QTcpSocket*>();
    theServer->Accept(pair[0]);
    QPointer<QTcpSocket> accepted;
    for (QTcpSocket* socket : theServer->findChildren<QTcpSocket*>()) {
        if (!before.contains(socket))
            accepted = socket;
    }
    size_t written = 0;
    bool closed = false;
    const QDeadlineTimer deadline(kConnectionWaitMs);
    while (!deadline.hasExpired()) {
        if (written < size) {
            const ssize_t n = ::write(peer, data + written, size - written);
            if (n > 0)
                written += size_t(n);
            else if (n < 0 && errno != EAGAIN)
                written = size; // the server has closed: nothing more goes
        }
        if (written == size && !closed) {
            ::shutdown(peer, SHUT_WR);
            closed = true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Drain(peer);
        if (!accepted || accepted->state() == QAbstractSocket::UnconnectedState)
            break;
        pollfd wait{peer, POLLIN, 0};
        ::poll(&wait, 1, 1);
    }
    Drain(peer);
    ::close(peer);
    QCoreApplication::processEvents();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QByteArray root = QDir::tempPath().toLocal8Bit() + "/fuzz_framing";
    QDir().mkpath(QString::fromLocal8Bit(root));
    setenv("VORN_ROOT", root.constData(), 1);
    EVKSetUseAllUsers(true);
    EVKSetProgramName(QStringLiteral("fuzz_framing"));
    EVKSetIniName(QStringLiteral("vorn"));
    EVKSetDataFolder(QStringLiteral("vorn"), QString());
    static int argc = 1;
    static char name[] = "fuzz_framing";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    EVKInit(QStringLiteral("0"), QStringLiteral("0"));
    // A line for every refused peer would make the log, not the server, the work.
    EVKLog::SetOptions(0);
    EVKRegisterDispatcherInstantiationFunc(&QuietDispatcher::Make, 0, 65535);
    CommonSocket::theSendBlockSize = kBlockSize;
    theServer = new FuzzServer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t at = 0;
    for (int connection = 0; connection < kConnections && at + 2 <= size; ++connection) {
        const size_t length = std::min<size_t>(data[at] | size_t(data[at + 1]) << 8, size - at - 2);
        at += 2;
        Connect(data + at, length);
        at += length;
    }
    theServer->ForgetAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Require(theServer->Empty(), "a forgotten peer left state behind");
    Require(InflateBudget::InUse() == 0, "a decoded message kept its share of the inflate budget");
    return 0;
}
