// Framework messaging on loopback against what it is built on, in one run:
//  (a) the round trip of a synchronous call with a 100-byte argument vector, against a plain TCP
//      ping-pong of the same 100 bytes between two threads: median and 99th percentile;
//  (b) moving a 64 MiB payload of compressible data in one call, against zlib alone compressing
//      and uncompressing the same bytes at the same level.
// The server runs on a thread of this process, the client is the framework's own client
// connection. Targets: (a) at most 3 times the plain median, (b) at most 1.3 times zlib.

#include "evk/client/evkrequest.h"
#include "evk/client/synchronousobj.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkstart.h"
#include "evk/evkcommon/messagedispatcher.h"

#include "benchsetup.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>

#include <zlib.h>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
const int kRoundTrips = 3000;
const int kWarmUp = 200;
const int kMessageBytes = 100;
const int kPayloadBytes = 64 * 1024 * 1024;
const int kRounds = 3;
const double kRoundTripLimit = 3.0;
const double kPayloadLimit = 1.3;

// Answers "echo" with its value and "size" with the size of its data.
class BenchDispatcher : public MessageDispatcher
{
public:
    using MessageDispatcher::MessageDispatcher;

    void Dispatch(const EVKMessageType& type) override
    {
        if (type.number() != eMsgAPIOperation)
            return MessageDispatcher::Dispatch(type);
        const QString mode = theArgs.NamedScalar(QStringLiteral("mode"), true);
        const QString reply = mode == QLatin1String("size")
                                  ? QString::number(theArgs.NamedScalar(QStringLiteral("data"), true).size())
                                  : theArgs.NamedScalar(QStringLiteral("value"), true);
        EVKArgs::MakeArg(SQLResult(), QStringLiteral("value"), reply);
    }
};

MessageDispatcher* makeDispatcher(const EVKParsedArgs& args, std::vector<QString>& response, const QString& peer,
                                  const EVKNODE& node, EVKDispatchThread& thread)
{
    return new BenchDispatcher(args, response, peer, node, thread);
}

struct Figures
{
    double median;
    double p99;
};

Figures figures(const std::vector<double>& microseconds)
{
    return {Percentile(microseconds, 50), Percentile(microseconds, 99)};
}

// "mode=echo" and a value that make exactly kMessageBytes of wire form.
std::vector<QString> hundredByteVector()
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), QStringLiteral("echo"));
    EVKArgs::MakeArg(args, QStringLiteral("value"), QString());
    const int missing = kMessageBytes - EVKArgs::AsByteArray(args).size();
    args.back() += QString(missing, QLatin1Char('v'));
    return args;
}

bool call(const std::vector<QString>& args, QString* value = nullptr)
{
    SynchronousObj object{QString()};
    object.theMsgType = EVKMessageType(eMsgAPIOperation);
    object.theArgs = args;
    const bool ok = object.Exec();
    if (!ok)
        std::fprintf(stderr, "call failed: %s\n", qPrintable(QString(object.theError)));
    if (value)
        *value = object.theReply.NamedScalar(QStringLiteral("value"), true);
    return ok;
}

Figures frameworkRoundTrip(bool& ok)
{
    const std::vector<QString> args = hundredByteVector();
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < kWarmUp + kRoundTrips && ok; ++i) {
        timer.start();
        ok = call(args);
        if (i >= kWarmUp)
            times.push_back(timer.nsecsElapsed() / 1000.0);
    }
    return ok ? figures(times) : Figures{0, 0};
}

bool exactly(int fd, char* buffer, int size, bool reading)
{
    for (int done = 0; done < size;) {
        const ssize_t n = reading ? ::read(fd, buffer + done, size_t(size - done)) : ::write(fd, buffer + done, size_t(size - done));
        if (n <= 0)
            return false;
        done += int(n);
    }
    return true;
}

// The same bytes back and forth between two threads over one loopback connection.
Figures plainRoundTrip()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int one = 1;
    std::thread echo([listener, one] {
        const int peer = ::accept(listener, nullptr, nullptr);
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buffer[kMessageBytes];
        while (exactly(peer, buffer, kMessageBytes, true) && exactly(peer, buffer, kMessageBytes, false)) {
        }
        ::close(peer);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const QByteArray message = EVKArgs::AsByteArray(hundredByteVector());
    char buffer[kMessageBytes];
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < kWarmUp + kRoundTrips; ++i) {
        timer.start();
        exactly(client, const_cast<char*>(message.constData()), kMessageBytes, false);
        exactly(client, buffer, kMessageBytes, true);
        if (i >= kWarmUp)
            times.push_back(timer.nsecsElapsed() / 1000.0);
    }
    ::close(client);
    echo.join();
    ::close(listener);
    return figures(times);
}

std::vector<QString> payloadVector()
{
    const QString phrase = QStringLiteral("touch, pen and digitiser events at 200 Hz; ");
    QString data;
    data.reserve(kPayloadBytes);
    while (data.size() < kPayloadBytes)
        data += phrase;
    data.truncate(kPayloadBytes);
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), QStringLiteral("size"));
    EVKArgs::MakeArg(args, QStringLiteral("data"), data);
    return args;
}

double frameworkPayload(const std::vector<QString>& args, bool& ok)
{
    const qint64 ns = ShortestRunNs(kRounds, [&] {
        QString size;
        return call(args, &size) && size == QString::number(kPayloadBytes);
    });
    ok = ns >= 0;
    return ns / 1e6;
}

// zlib at the level the framework's payloads use (Qt's default, 6), on the same wire bytes, into
// buffers made for each round as a payload's are.
double zlibPayload(const std::vector<QString>& args)
{
    const QByteArray wire = EVKArgs::AsByteArray(args);
    const qint64 ns = ShortestRunNs(kRounds, [&] {
        QByteArray compressed(int(compressBound(uLong(wire.size()))), Qt::Uninitialized);
        uLongf packed = uLongf(compressed.size());
        compress2(reinterpret_cast<Bytef*>(compressed.data()), &packed, reinterpret_cast<const Bytef*>(wire.constData()),
                  uLong(wire.size()), Z_DEFAULT_COMPRESSION);
        QByteArray plain(wire.size(), Qt::Uninitialized);
        uLongf unpacked = uLongf(plain.size());
        uncompress(reinterpret_cast<Bytef*>(plain.data()), &unpacked, reinterpret_cast<const Bytef*>(compressed.constData()),
                   packed);
        return true;
    });
    return ns / 1e6;
}

int run()
{
    bool ok = true;
    const Figures framework = frameworkRoundTrip(ok);
    const Figures plain = plainRoundTrip();
    if (!ok)
        return 2;
    const double roundTripRatio = framework.median / plain.median;
    std::printf("synchronous call, %d-byte argument vector: median %.1f us, p99 %.1f us\n", kMessageBytes,
                framework.median, framework.p99);
    std::printf("plain TCP ping-pong, %d bytes:             median %.1f us, p99 %.1f us\n", kMessageBytes, plain.median,
                plain.p99);
    std::printf("round trip ratio (median): %.2f, p99: %.2f (target <= %.1f)\n", roundTripRatio,
                framework.p99 / plain.p99, kRoundTripLimit);

    const std::vector<QString> args = payloadVector();
    const double moved = frameworkPayload(args, ok);
    const double zlib = zlibPayload(args);
    if (!ok)
        return 2;
    const double payloadRatio = moved / zlib;
    std::printf("64 MiB compressible payload in one call: %.0f ms\n", moved);
    std::printf("zlib compress and uncompress, level 6:   %.0f ms\n", zlib);
    std::printf("payload ratio: %.2f (target <= %.1f)\n", payloadRatio, kPayloadLimit);
    std::fflush(stdout);
    return roundTripRatio <= kRoundTripLimit && payloadRatio <= kPayloadLimit ? 0 : 1;
}
}

int main(int argc, char** argv)
{
    QTemporaryDir root; // nothing of the run stays behind
    QCoreApplication app(argc, argv);
    StartBenchFramework(root.path(), QStringLiteral("465"));
    EVKMessageType::DeclareMessage(eMsgAPIOperation, QStringLiteral("eMsgAPIOperation"));
    EVKRegisterDispatcherInstantiationFunc(makeDispatcher, eMsgAPIOperation, eMsgAPIOperation);

    // The server on a thread of its own, as the daemon's main thread would be.
    QThread serverThread;
    serverThread.start();
    QObject context;
    context.moveToThread(&serverThread);
    ServerSocket* server = nullptr;
    QMetaObject::invokeMethod(
        &context,
        [&server] {
            server = new ServerSocket;
            server->listen(QHostAddress(QHostAddress::LocalHost), 0);
        },
        Qt::BlockingQueuedConnection);
    ClientSocket::theTestHost = QStringLiteral("127.0.0.1");
    ClientSocket::theTestPort = server->serverPort();

    static char* arguments[] = {argv[0], nullptr};
    EVKExec(1, arguments, false, true, false, eEVKAppWindowless, false, false, false, nullptr);
    QElapsedTimer waiting;
    waiting.start();
    while (!EVKRequest::theConnected && waiting.elapsed() < 5000)
        QThread::msleep(10);
    const int result = EVKRequest::theConnected ? run() : 2;

    terminate_with_exceptions();
    QMetaObject::invokeMethod(&context, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return result;
}
