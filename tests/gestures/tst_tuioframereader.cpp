// The TUIO client's frames as senders on the network may leave them: sets that never see their
// frame's end, from one sender or many, and frames naming more cursors than a surface has. What
// waits stays bounded, and the next whole frame of a sender is still taken as it stands.

#include "appkit/tuioclient/tuioframereader.h"

#include <oscpack/ip/IpEndpointName.h>
#include <oscpack/osc/OscOutboundPacketStream.h>

#include <QtTest>

#include <vector>

using TUIO::TuioFrameReader;

namespace {
class Counter : public TUIO::TuioListener
{
public:
    void addTuioObject(TUIO::TuioObject*) override {}
    void updateTuioObject(TUIO::TuioObject*) override {}
    void removeTuioObject(TUIO::TuioObject*) override {}
    void addTuioCursor(TUIO::TuioCursor*) override { ++added; }
    void updateTuioCursor(TUIO::TuioCursor*) override { ++updated; }
    void removeTuioCursor(TUIO::TuioCursor*) override { ++removed; }
    void refresh(TUIO::TuioTime) override { ++frames; }

    int added = 0, updated = 0, removed = 0, frames = 0;
};

// Builds datagrams of the cursor profile and hands them to a reader as from a sender.
class Sender
{
public:
    Sender(TuioFrameReader& reader, int port)
        : theReader(reader)
        , theEndpoint(0x7f000001, port)
        , theBuffer(1 << 20)
    {
    }

    void set(int session, float x = 0.5f)
    {
        begin();
        setMessage(session, x);
        send();
    }

    // One bundle: alive, the sets, fseq.
    void frame(const std::vector<int>& alive, const std::vector<int>& sets, int number)
    {
        begin();
        *theStream << osc::BeginBundleImmediate << osc::BeginMessage("/tuio/2Dcur") << "alive";
        for (int session : alive)
            *theStream << osc::int32(session);
        *theStream << osc::EndMessage;
        for (int session : sets)
            setMessage(session, 0.5f);
        *theStream << osc::BeginMessage("/tuio/2Dcur") << "fseq" << osc::int32(number) << osc::EndMessage
                   << osc::EndBundle;
        send();
    }

private:
    void begin()
    {
        theStream = std::make_unique<osc::OutboundPacketStream>(theBuffer.data(), theBuffer.size());
    }
    void setMessage(int session, float x)
    {
        *theStream << osc::BeginMessage("/tuio/2Dcur") << "set" << osc::int32(session) << x << 0.5f << 0.0f << 0.0f
                   << 0.0f << osc::EndMessage;
    }
    void send() { theReader.ProcessPacket(theStream->Data(), int(theStream->Size()), theEndpoint); }

    TuioFrameReader& theReader;
    const IpEndpointName theEndpoint;
    std::vector<char> theBuffer;
    std::unique_ptr<osc::OutboundPacketStream> theStream;
};

std::vector<int> sessions(int from, int count)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(from + i);
    return ids;
}
} // namespace

class TestTuioFrameReader : public QObject
{
    Q_OBJECT
private slots:
    void setsWithoutAnEndAreBounded();
    void manySendersKeepTheBound();
    void liveCursorsAreBounded();
};

void TestTuioFrameReader::setsWithoutAnEndAreBounded()
{
    TuioFrameReader reader;
    Counter counter;
    reader.addListener(&counter);
    Sender sender(reader, 40000);
    for (int session = 0; session < 100000; ++session)
        sender.set(session);
    QCOMPARE(reader.pendingSetCount(), TuioFrameReader::kMostFrameSets);
    // A session already waiting still takes its newer values when the frame is full.
    sender.set(3, 0.75f);
    sender.frame({3}, {}, 1);
    QCOMPARE(counter.added, 1);
    QCOMPARE(reader.cursors().front().getX(), 0.75f);
    QCOMPARE(reader.pendingSetCount(), std::size_t(0));
    // The next frame is whole again.
    sender.frame({3, 9}, {3, 9}, 2);
    QCOMPARE(counter.added, 2);
    QCOMPARE(counter.updated, 1);
}

void TestTuioFrameReader::manySendersKeepTheBound()
{
    TuioFrameReader reader;
    Counter counter;
    reader.addListener(&counter);
    for (int port = 1; port <= 200; ++port) {
        Sender sender(reader, port);
        for (int session = 0; session < 2000; ++session)
            sender.set(port * 10000 + session);
    }
    QCOMPARE(reader.pendingSetCount(), TuioFrameReader::kMostSenders * TuioFrameReader::kMostFrameSets);
    // The sender heard last is among those kept, and its frame ends as it said.
    Sender last(reader, 200);
    last.frame({2000000}, {}, 1);
    QCOMPARE(counter.added, 1);
    QCOMPARE(reader.cursors().front().getSessionID(), 2000000L);
}

void TestTuioFrameReader::liveCursorsAreBounded()
{
    TuioFrameReader reader;
    Counter counter;
    reader.addListener(&counter);
    Sender sender(reader, 40000);
    const std::vector<int> alive = sessions(0, 3000);
    sender.frame(alive, sessions(0, 1000), 1);
    sender.frame(alive, sessions(1000, 1000), 2);
    sender.frame(alive, sessions(2000, 1000), 3);
    QCOMPARE(reader.cursors().size(), TuioFrameReader::kMostCursors);
    QCOMPARE(counter.added, int(TuioFrameReader::kMostCursors));
    // Every id below the bound is given once.
    std::vector<bool> seen(TuioFrameReader::kMostCursors, false);
    for (const TUIO::TuioCursor& cursor : reader.cursors()) {
        QVERIFY(cursor.getCursorID() >= 0 && cursor.getCursorID() < int(seen.size()));
        QVERIFY(!seen[std::size_t(cursor.getCursorID())]);
        seen[std::size_t(cursor.getCursorID())] = true;
    }
    // When they go, there is room again.
    sender.frame({5000}, {5000}, 4);
    QCOMPARE(counter.removed, int(TuioFrameReader::kMostCursors));
    QCOMPARE(reader.cursors().size(), std::size_t(1));
}

QTEST_GUILESS_MAIN(TestTuioFrameReader)
#include "tst_tuioframereader.moc"
