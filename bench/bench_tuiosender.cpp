// The TUIO output. Three figures:
// - commits per second of one TUIOServer with 40 cursors, each moved before every commit, to a
//   receiver on the loopback that drains its socket; the baseline, measured in the same run,
//   encodes the same bundles by hand and sends them with send(2);
// - the most cursors per frame that are still committed 60 times a second (all moved), for the
//   server and for the hand-written sender, which splits frames by the same rule;
// - the app's frame thread committing a server whose 40 cursors another thread moves every
//   millisecond for 5 s: frames received per second and frame numbers skipped.
// Target: 60 frames/s with 40 cursors, none skipped. The driver is the tests' fake, so no daemon
// is needed.

#include "fakevornapi.h"
#include "tuioreceiver.h"

#include "vorn-tuio/touchrouting.h"
#include "vorn-tuio/tuiocore.h"
#include "vorn-tuio/tuioprefs.h"
#include "vorn-tuio/tuioserver.h"
#include "vorn-tuio/framethread.h"

#include "platform/systemclock.h"

#include "benchstats.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using vorntuio::TUIOServer;

namespace {
const int kCursors = 40;
const int kCommits = 20000;
const double kFrameRate = 60;
const int kFrameThreadSeconds = 5;

// The cursor bundles of one frame, encoded by hand into one buffer and sent with send(2).
class HandSender
{
public:
    explicit HandSender(quint16 port)
    {
        theSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        target.sin_port = htons(port);
        ::connect(theSocket, reinterpret_cast<sockaddr*>(&target), sizeof target);
    }
    ~HandSender() { ::close(theSocket); }

    // Every cursor gets a set; sessions are 0..n-1.
    void sendFrame(const std::vector<float>& xs, int frame)
    {
        const int n = int(xs.size());
        beginBundle(n);
        for (int i = 0; i < n; ++i) {
            if (TUIOServer::kMaxPacketSize - theSize <= TUIOServer::kSplitMargin) {
                endBundle(frame);
                beginBundle(n);
            }
            beginMessage(",sifffff");
            string("set");
            u32(quint32(i));
            f32(xs[size_t(i)]);
            f32(0.5f);
            f32(1.0f);
            f32(0.0f);
            f32(0.0f);
            endMessage();
        }
        endBundle(frame);
    }

private:
    void u32(quint32 value)
    {
        const quint32 big = htonl(value);
        std::memcpy(theBuffer + theSize, &big, 4);
        theSize += 4;
    }
    void f32(float value)
    {
        quint32 bits;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void string(const char* text)
    {
        const size_t length = std::strlen(text) + 1;
        const size_t padded = (length + 3) & ~size_t(3);
        std::memset(theBuffer + theSize, 0, padded);
        std::memcpy(theBuffer + theSize, text, length - 1);
        theSize += int(padded);
    }
    void beginMessage(const char* typeTags)
    {
        theElement = theSize;
        theSize += 4;
        string("/tuio/2Dcur");
        string(typeTags);
    }
    void endMessage()
    {
        const quint32 big = htonl(quint32(theSize - theElement - 4));
        std::memcpy(theBuffer + theElement, &big, 4);
    }
    void beginBundle(int sessions)
    {
        theSize = 0;
        string("#bundle");
        const quint64 tag = ntpTimeTag();
        u32(quint32(tag >> 32));
        u32(quint32(tag));
        theTypeTags.assign(",s");
        theTypeTags.append(size_t(sessions), 'i');
        beginMessage(theTypeTags.c_str());
        string("alive");
        for (int i = 0; i < sessions; ++i)
            u32(quint32(i));
        endMessage();
    }
    void endBundle(int frame)
    {
        beginMessage(",si");
        string("fseq");
        u32(quint32(frame));
        endMessage();
        ::send(theSocket, theBuffer, size_t(theSize), 0);
    }

    int theSocket = -1;
    char theBuffer[TUIOServer::kMaxPacketSize];
    int theSize = 0;
    int theElement = 0;
    std::string theTypeTags;
};

void moveAll(TUIOServer& server, int cursors, int step)
{
    for (int i = 0; i < cursors; ++i)
        server.updateCursor(1, i, double((i + step) % 1000) / 1000.0, 0.5);
}

std::unique_ptr<TUIOServer> serverWith(int cursors, quint16 port)
{
    auto server = std::make_unique<TUIOServer>("127.0.0.1", port);
    for (int i = 0; i < cursors; ++i)
        server->addCursor(1, i, 0.5, 0.5);
    server->commitFrame();
    return server;
}

// Commits per second with every cursor moved before each commit.
double serverCommitRate(int cursors, int commits, int rounds, quint16 port)
{
    auto server = serverWith(cursors, port);
    int step = 0;
    const qint64 ns = ShortestRunNs(rounds, [&] {
        for (int i = 0; i < commits; ++i) {
            moveAll(*server, cursors, ++step);
            server->commitFrame();
        }
        return true;
    });
    return PerSecond(commits, ns);
}

double handCommitRate(int cursors, int commits, int rounds, quint16 port)
{
    HandSender sender(port);
    std::vector<float> xs(size_t(cursors), 0.5f);
    int frame = 0;
    const qint64 ns = ShortestRunNs(rounds, [&] {
        for (int i = 0; i < commits; ++i) {
            for (int c = 0; c < cursors; ++c)
                xs[size_t(c)] = float((c + frame) % 1000) / 1000.0f;
            sender.sendFrame(xs, ++frame);
        }
        return true;
    });
    return PerSecond(commits, ns);
}

// The largest cursor count whose frame still takes at most 1/60 s, by bisection up to the count
// whose alive list alone fills a datagram.
int mostCursorsAt60(const std::function<double(int)>& rateOf)
{
    int low = kCursors;
    int high = 13000;
    if (rateOf(high) >= kFrameRate)
        return high;
    while (high - low > 10) {
        const int middle = (low + high) / 2;
        (rateOf(middle) >= kFrameRate ? low : high) = middle;
    }
    return low;
}

struct FrameThreadRun
{
    double framesPerSecond = 0;
    int skipped = 0;
};

// The app's frame thread on the fake driver's one device; another thread moves its contacts.
FrameThreadRun runFrameThread()
{
    using namespace vorntuio;
    tuiotest::TuioReceiver receiver;
    fakeapi::FakeDriver& driver = fakeapi::FakeDriver::instance();
    driver.setDevices({1}, {1});
    driver.setSetting(0, kTuioPort, QString::number(receiver.port()));
    TuioCore core;
    TouchRouting& routing = core.routing();
    routing.loadSettings();
    routing.startTUIOServers();

    FrameThread frameThread(routing);
    const int from = receiver.sentinel() + 1;
    frameThread.start();
    const qint64 start = NowNs();
    std::thread mover([&] {
        _PointerEvent record;
        std::memset(&record, 0, sizeof record);
        record.type = _EventTypeDigitiserEvent;
        record.hDevice = 1;
        record._pe._digitiserEvent.contactStatus = _DigitiserTip;
        for (int step = 0; NowNs() - start < qint64(kFrameThreadSeconds) * 1000000000; ++step) {
            for (int i = 0; i < kCursors; ++i) {
                record.stylus = quint8(i);
                record._pe._digitiserEvent.x = (step * 37 + i * 1000) % 65536;
                routing.translateTouch(record);
            }
            sleepSeconds(0.001);
        }
    });
    mover.join();
    const qint64 elapsed = NowNs() - start;
    frameThread.stop();

    FrameThreadRun run;
    int frames = 0;
    int last = -1;
    for (const tuiotest::TuioDatagram& d : receiver.drain(from)) {
        const int fseq = d.fseq();
        if (fseq < 0 || fseq == last)
            continue;
        if (d.profile() == "/tuio/2Dcur" && !d.sets().isEmpty())
            ++frames;
        if (last >= 0 && fseq > last + 1)
            run.skipped += fseq - last - 1;
        last = fseq;
    }
    run.framesPerSecond = frames / (elapsed / 1e9);
    routing.stopTUIOServers();
    return run;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ntpTimeTag(); // the time tags' base, before the runs
    tuiotest::TuioReceiver drain(tuiotest::TuioReceiver::CountOnly);

    const double rate = serverCommitRate(kCursors, kCommits, 3, drain.port());
    const double handRate = handCommitRate(kCursors, kCommits, 3, drain.port());
    PrintAgainstHandWritten("commit, 40 cursors moved", 32, "commits", rate, handRate, kFrameRate, "");

    // Near the limit a frame is hundreds of datagrams: a few commits tell its cost.
    const int most = mostCursorsAt60([&](int n) { return serverCommitRate(n, 6, 1, drain.port()); });
    const int handMost = mostCursorsAt60([&](int n) { return handCommitRate(n, 6, 1, drain.port()); });
    std::printf("%-32s %10d cursors   hand-written %10d cursors   ratio %.2f   target %d\n",
                "most cursors at 60 frames/s", most, handMost, double(handMost) / most, kCursors);

    const FrameThreadRun run = runFrameThread();
    std::printf("%-32s %10.1f frames/s   skipped %d   ratio to 60 %.3f   target 60 frames/s, none skipped\n",
                "frame thread, 40 cursors, 5 s", run.framesPerSecond, run.skipped, run.framesPerSecond / kFrameRate);
    std::printf("(%lld datagrams drained)\n", static_cast<long long>(drain.received()));

    const bool met = rate >= kFrameRate && most >= kCursors && run.framesPerSecond >= kFrameRate - 0.5 &&
                     run.skipped == 0;
    return met ? 0 : 1;
}
