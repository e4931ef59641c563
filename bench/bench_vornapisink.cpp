// The receiving end of bench_vornapi, a client process of its own. In "lib" mode it opens
// libvornapi (VORN_ROOT names the daemon's root) and registers one callback for the raw and
// digitiser records of one device; in "tcp" mode it reads the same records as base64 lines from
// a plain loopback TCP connection: the baseline. Raw records are stamped: their first 8 payload
// bytes hold the steady clock's nanoseconds at sending. Digitiser records are the flood.
//   bench_vornapisink lib <device> <stamped records> | tcp <port> <stamped records>
// Prints "ready" once it receives, "latency <median ns> <99th percentile ns>" once every stamped
// record is in, and "flood <records> <ns from the first to the last>" once the flood has been
// quiet for half a second.

#include "vornapi.h"

#include "benchstats.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {
const int kQuietMs = 500;

class Tally
{
public:
    explicit Tally(int stamped)
        : theStamped(stamped)
    {
        theLatencies.reserve(size_t(stamped));
    }

    // Any thread, one record at a time.
    void take(const _PointerEvent& record)
    {
        const qint64 now = NowNs();
        std::lock_guard<std::mutex> lock(theMutex);
        if (record.type == _EventTypeRaw) {
            if (int(theLatencies.size()) == theStamped)
                return;
            qint64 stamp = 0;
            std::memcpy(&stamp, record._pe.bytes, sizeof stamp);
            theLatencies.push_back(now - stamp);
            if (int(theLatencies.size()) == theStamped)
                printLatency();
            return;
        }
        if (record.type != _EventTypeDigitiserEvent)
            return;
        if (theFlood++ == 0)
            theFirst = now;
        theLast = now;
    }

    // Reports the flood once it has been quiet; false while it has not started or still runs.
    bool floodOver()
    {
        std::lock_guard<std::mutex> lock(theMutex);
        if (theFlood == 0 || NowNs() - theLast < qint64(kQuietMs) * 1000000)
            return false;
        std::printf("flood %lld %lld\n", static_cast<long long>(theFlood), static_cast<long long>(theLast - theFirst));
        std::fflush(stdout);
        return true;
    }

private:
    void printLatency()
    {
        const qint64 median = Percentile(theLatencies, 50);
        const qint64 p99 = Percentile(theLatencies, 99);
        std::printf("latency %lld %lld\n", static_cast<long long>(median), static_cast<long long>(p99));
        std::fflush(stdout);
    }

    const int theStamped;
    std::mutex theMutex;
    std::vector<qint64> theLatencies;
    long long theFlood = 0;
    qint64 theFirst = 0;
    qint64 theLast = 0;
};

Tally* theTally = nullptr;

void onRecord(unsigned long, _PointerEvent* record)
{
    theTally->take(*record);
}

void waitForFlood()
{
    while (!theTally->floodOver())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

int runLibrary(unsigned char device)
{
    HXApiOpen();
    while (!HXApiIsDriverConnected())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!HXApiRegisterEvent(device, 0, _EventTypeRaw | _EventTypeDigitiserEvent, onRecord))
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    waitForFlood();
    HXApiClose();
    return 0;
}

int runTcp(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return 2;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    std::printf("ready\n");
    std::fflush(stdout);
    std::atomic<bool> done{false};
    std::thread watcher([&done] {
        waitForFlood();
        done = true;
    });
    while (!done.load()) {
        if (!socket.canReadLine() && !socket.waitForReadyRead(50))
            continue;
        while (socket.canReadLine()) {
            const QByteArray bytes = QByteArray::fromBase64(socket.readLine().trimmed());
            _PointerEvent record;
            std::memset(&record, 0, sizeof record);
            std::memcpy(&record, bytes.constData(), std::min(size_t(bytes.size()), sizeof record));
            theTally->take(record);
        }
    }
    watcher.join();
    return 0;
}
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    QCoreApplication app(argc, argv);
    Tally tally(QByteArray(argv[3]).toInt());
    theTally = &tally;
    const QByteArray mode = argv[1];
    if (mode == "lib")
        return runLibrary(static_cast<unsigned char>(QByteArray(argv[2]).toInt()));
    if (mode == "tcp")
        return runTcp(quint16(QByteArray(argv[2]).toInt()));
    return 2;
}
