// The TUIO cursor server on the wire: its start and stop bundles, the frames that adds, moves and
// removals produce, the keep-alive and object bundles on a clock the test moves, long frames
// split over datagrams that IPv4 can carry, and targets it cannot send to.

#include "outputcapture.h"
#include "platformfakes.h"
#include "tuioreceiver.h"

#include "vorn-tuio/tuioserver.h"

#include <QtTest>

#include <memory>

using namespace tuiotest;
using vorntuio::TUIOServer;

namespace {
// The OSC time tag of the wall clock now.
quint64 wallClockTimeTag()
{
    // The tag is 32.32 fixed point: whole seconds since 1900 in the high half, the fraction of a
    // second in the low half. Half a second gives 0.5 * 4294967296 = 2147483648. The fraction
    // stays below 1, so it cannot carry into the seconds.
    const qint64 ns = SystemClock().realtimeNanoseconds();
    const quint64 seconds = quint64(ns / 1000000000) + kNtpEpochOffsetSeconds;
    return (seconds << 32) | quint64(double(ns % 1000000000) / 1e9 * 4294967296.0);
}

// True for a bundle that names no contact. The tag ",s" means the alive message holds just its
// command word and no session ids, and with two messages there is no room for a set. The start and
// stop pairs pass -1 as the frame, a running object bundle its frame number.
bool isEmptyBundle(const TuioDatagram& d, const QByteArray& profile, int frame)
{
    return d.error.isEmpty() && d.messages.size() == 2 && d.profile() == profile &&
           d.messages.at(0).typeTags == ",s" && d.messages.at(0).command() == "alive" &&
           d.messages.at(1).address == profile && d.messages.at(1).typeTags == ",si" && d.fseq() == frame;
}

// Text for failed checks: a line per datagram with its size, its messages split by " | " and, at
// the end, the decoding error if there was one.
QString describe(const QList<TuioDatagram>& datagrams)
{
    QStringList lines;
    for (const TuioDatagram& d : datagrams) {
        QStringList messages;
        for (const OscMessage& m : d.messages) {
            QStringList arguments;
            for (const QVariant& a : m.arguments)
                arguments << a.toString();
            messages << m.address + ' ' + m.typeTags + ' ' + arguments.join(' ');
        }
        lines << QString::number(d.size) + ": " + messages.join(" | ") + d.error;
    }
    return lines.join('\n');
}

// A server that sends to the fixture's receiver, on a clock the test moves.
struct ServerFixture
{
    // The order of the members matters. They are destroyed from last to first, so the server,
    // whose destructor sends the stop bundles, goes while the receiver, the fake clock and its
    // guard still exist.
    TuioReceiver receiver;
    FakeSystemClock clock;
    ScopedPlatformFake<SystemClock> guard{&clock};
    std::unique_ptr<TUIOServer> server;

    ServerFixture()
    {
        // Built in the body, when the guard has already put the fake clock in place, so the
        // server's one-second periods start at the test's own time zero.
        server.reset(new TUIOServer("127.0.0.1", receiver.port()));
        receiver.sentinel(); // past the start bundles
    }

    // What one commit sends.
    QList<TuioDatagram> commit()
    {
        // The count is taken before the commit, so what is returned starts with this commit's
        // first datagram. An empty list means that the commit sent nothing.
        const int from = receiver.count();
        server->commitFrame();
        return receiver.drain(from);
    }
    void advance(double ms) { clock.advanceMilliseconds(ms); }
};
}

// Qt Test runs initTestCase once before the tests, and runs a test that has a _data twin once for
// each row of that table.
class TestTuioServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void startAndStopBundles();
    void firstTouchMoveAndLift();
    void framesCountOnlyCommitsThatSend();
    void keepAliveAndObjectBundle();
    void cursorIdsAreReusedSessionIdsAreNot();
    void touchBetweenCommitsIsNeverSent();
    void misuseChangesNothing_data();
    void misuseChangesNothing();
    void timeTagsFollowTheWallClock();
    void longFramesAreSplitIntoDatagramsIPv4Carries();
    void anAliveListTooLongForADatagramDropsTheFrame();
    void targetsThatCannotBeReachedSendNothing_data();
    void targetsThatCannotBeReachedSendNothing();
};

void TestTuioServer::initTestCase()
{
    // The time tags' base comes from the real clock, before any fake is in place.
    ntpTimeTag();
}

void TestTuioServer::startAndStopBundles()
{
    TuioReceiver receiver;
    QVERIFY(receiver.isValid());
    // Held by pointer so that the test picks the moment of destruction, which is what sends the
    // stop pair.
    auto server = std::make_unique<TUIOServer>("127.0.0.1", receiver.port());
    QVERIFY(server->isValid());
    const QList<TuioDatagram> start = receiver.drain(0);
    QCOMPARE(start.size(), 2);
    QVERIFY2(isEmptyBundle(start.at(0), "/tuio/2Dcur", -1), qPrintable(describe(start)));
    QVERIFY2(isEmptyBundle(start.at(1), "/tuio/2Dobj", -1), qPrintable(describe(start)));

    // Leaves the start pair out of the second check. Both pairs look the same on the wire, so only
    // the index tells them apart.
    const int from = receiver.count();
    server.reset();
    const QList<TuioDatagram> stop = receiver.drain(from);
    QCOMPARE(stop.size(), 2);
    QVERIFY2(isEmptyBundle(stop.at(0), "/tuio/2Dcur", -1), qPrintable(describe(stop)));
    QVERIFY2(isEmptyBundle(stop.at(1), "/tuio/2Dobj", -1), qPrintable(describe(stop)));
}

void TestTuioServer::firstTouchMoveAndLift()
{
    ServerFixture f;
    // Device 3, contact 0. The server numbers sessions itself from 0, so neither the 3 nor the
    // contact index shows up in the frame.
    f.server->addCursor(3, 0, 0.25, 0.5);
    QList<TuioDatagram> frame = f.commit();
    QCOMPARE(frame.size(), 1);
    QVERIFY2(frame.at(0).isCursorBundle(), qPrintable(describe(frame)));
    QCOMPARE(frame.at(0).alive(), QList<int>{0});
    QCOMPARE(frame.at(0).fseq(), 0);
    const QList<OscMessage> sets = frame.at(0).sets();
    QCOMPARE(sets.size(), 1);
    QCOMPARE(frame.at(0).messages.at(0).typeTags, QByteArray(",si"));
    QCOMPARE(sets.at(0).typeTags, QByteArray(",sifffff"));
    QCOMPARE(frame.at(0).messages.last().typeTags, QByteArray(",si"));
    // The arguments after the command are session, x, y, x speed, y speed and acceleration. A new
    // contact has no earlier position, so the last three are 0.
    QCOMPARE(sets.at(0).arguments, (QVariantList{QByteArray("set"), 0, 0.25f, 0.5f, 0.0f, 0.0f, 0.0f}));

    // Two moves between commits are one move from the committed position, over the time since.
    f.advance(50);
    // This position must leave no trace. Measured from here, the x speed would be (0.35 - 0.9) /
    // 0.05 s = -11; measured from the committed 0.25 it is (0.35 - 0.25) / 0.1 s = 1.
    f.server->updateCursor(3, 0, 0.9, 0.9);
    f.advance(50);
    f.server->updateCursor(3, 0, 0.35, 0.4);
    frame = f.commit();
    QCOMPARE(frame.size(), 1);
    QCOMPARE(frame.at(0).fseq(), 1);
    // value(0) gives an empty message if there was no set, so the size check below fails instead
    // of an index running past the end.
    const QVariantList move = frame.at(0).sets().value(0).arguments;
    QCOMPARE(move.size(), 7);
    QCOMPARE(move.at(1).toInt(), 0);
    // QCOMPARE allows floats a tiny relative difference, so rounding in the divisions does not
    // matter here.
    QCOMPARE(move.at(2).toFloat(), 0.35f);
    QCOMPARE(move.at(3).toFloat(), 0.4f);
    QCOMPARE(move.at(4).toFloat(), 1.0f);  // 0.1 in 0.1 s
    QCOMPARE(move.at(5).toFloat(), -1.0f);
    QCOMPARE(move.at(6).toFloat(), float(std::sqrt(0.02) / 0.1 / 0.1)); // speed from 0, over 0.1 s

    // A second contact joins: both alive, only the new one set.
    f.server->addCursor(4, 0, 0.5, 0.5);
    frame = f.commit();
    QCOMPARE(frame.at(0).alive(), (QList<int>{0, 1}));
    QCOMPARE(frame.at(0).setSessions(), QList<int>{1});
    QCOMPARE(frame.at(0).fseq(), 2);

    // A lift leaves the alive list and gets no set.
    f.server->removeCursor(3, 0);
    frame = f.commit();
    QCOMPARE(frame.size(), 1);
    QCOMPARE(frame.at(0).alive(), QList<int>{1});
    QCOMPARE(frame.at(0).setSessions(), QList<int>());
    QCOMPARE(frame.at(0).fseq(), 3);
}

void TestTuioServer::framesCountOnlyCommitsThatSend()
{
    ServerFixture f;
    f.server->addCursor(1, 0, 0.1, 0.1);
    QCOMPARE(f.commit().value(0).fseq(), 0);
    // Five steps of 100 ms stay within the second after which a keep-alive would be due, so these
    // commits have nothing to send. The next move gets number 1, not 6.
    for (int i = 0; i < 5; ++i) {
        f.advance(100);
        QCOMPARE(f.commit().size(), 0);
    }
    f.server->updateCursor(1, 0, 0.2, 0.2);
    QCOMPARE(f.commit().value(0).fseq(), 1);
}

void TestTuioServer::keepAliveAndObjectBundle()
{
    ServerFixture f;
    f.server->addCursor(1, 5, 0.1, 0.2);
    QCOMPARE(f.commit().size(), 1);
    // Idle: nothing up to a second after the last bundle.
    f.advance(1000);
    // The limit itself is still quiet: at exactly 1000 ms nothing is sent, and one more
    // millisecond makes both bundles due.
    QCOMPARE(f.commit().size(), 0);
    // Then the keep-alive, and the object bundle (due a second after construction) last, in the
    // same frame.
    f.advance(1);
    const QList<TuioDatagram> keepAlive = f.commit();
    QCOMPARE(keepAlive.size(), 2);
    QVERIFY2(keepAlive.at(0).isCursorBundle(), qPrintable(describe(keepAlive)));
    QCOMPARE(keepAlive.at(0).alive(), QList<int>{0});
    QCOMPARE(keepAlive.at(0).sets().size(), 0);
    QCOMPARE(keepAlive.at(0).fseq(), 1);
    QVERIFY2(isEmptyBundle(keepAlive.at(1), "/tuio/2Dobj", 1), qPrintable(describe(keepAlive)));
    f.server->updateCursor(1, 5, 0.3, 0.3);
    QCOMPARE(f.commit().value(0).fseq(), 2);
    // The clock now stands at 1601 ms. A cursor bundle sent here keeps the cursor keep-alive from
    // falling due together with the next object bundle.
    f.advance(600);
    f.server->updateCursor(1, 5, 0.35, 0.3);
    QCOMPARE(f.commit().value(0).fseq(), 3);
    // The object bundle, a second after the last one, alone counts a frame too.
    f.advance(401);
    // At 2002 ms the last object bundle is 1001 ms old, but the last cursor bundle only 401 ms, so
    // the object bundle goes out without a cursor bundle.
    const QList<TuioDatagram> objects = f.commit();
    QCOMPARE(objects.size(), 1);
    QVERIFY2(isEmptyBundle(objects.at(0), "/tuio/2Dobj", 4), qPrintable(describe(objects)));
    f.server->updateCursor(1, 5, 0.4, 0.4);
    QCOMPARE(f.commit().value(0).fseq(), 5);
}

void TestTuioServer::cursorIdsAreReusedSessionIdsAreNot()
{
    ServerFixture f;
    f.server->addCursor(1, 0, 0.1, 0.1); // cursor 0, session 0
    f.server->addCursor(1, 1, 0.2, 0.2); // cursor 1, session 1
    QCOMPARE(f.commit().value(0).alive(), (QList<int>{0, 1}));
    f.server->removeCursor(1, 0);
    f.server->addCursor(2, 7, 0.3, 0.3); // the free cursor 0, session 2: listed first
    const TuioDatagram frame = f.commit().value(0);
    // The list follows the cursor ids, not the sessions: cursor 0 now holds session 2 and cursor 1
    // still holds session 1. Sorted by session it would be 1, 2.
    QCOMPARE(frame.alive(), (QList<int>{2, 1}));
    QCOMPARE(frame.setSessions(), QList<int>{2});
}

void TestTuioServer::touchBetweenCommitsIsNeverSent()
{
    ServerFixture f;
    f.server->addCursor(1, 0, 0.1, 0.1);
    f.commit();
    f.server->addCursor(1, 1, 0.5, 0.5);
    f.server->updateCursor(1, 1, 0.6, 0.6);
    f.server->removeCursor(1, 1);
    // The clock has not moved since the last commit, so this frame is no keep-alive: the add and
    // the removal alone made it due, although they cancel out.
    const QList<TuioDatagram> frame = f.commit();
    QCOMPARE(frame.size(), 1);
    QCOMPARE(frame.at(0).alive(), QList<int>{0});
    QCOMPARE(frame.at(0).sets().size(), 0);
    QCOMPARE(frame.at(0).fseq(), 1);
}

void TestTuioServer::misuseChangesNothing_data()
{
    QTest::addColumn<int>("operation"); // 0 add, 1 move, 2 remove
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("line");

    // The test has contact 9 of device 2 down. This row repeats that pair; the next two change one
    // half of it each, so a lookup by index or by device alone would wrongly find a cursor.
    QTest::newRow("add twice") << 0 << 2 << 9
                               << QByteArray("TUIOServer error: attempting to add cursor that already exists, "
                                             "deviceID = 2, cursorIndex: 9\n");
    QTest::newRow("move unknown") << 1 << 2 << 8
                                  << QByteArray("TUIOServer error: attempting to move cursor that does not exist, "
                                                "deviceID = 2, cursorIndex: 8\n");
    QTest::newRow("remove unknown") << 2 << 3 << 9
                                    << QByteArray("TUIOServer error: attempting to remove cursor that does not "
                                                  "exist, deviceID = 3, cursorIndex: 9\n");
}

void TestTuioServer::misuseChangesNothing()
{
    QFETCH(int, operation);
    QFETCH(int, device);
    QFETCH(int, index);
    QFETCH(QByteArray, line);

    ServerFixture f;
    f.server->addCursor(2, 9, 0.5, 0.5);
    f.commit();
    // Capturing starts after the valid add, so the text compared below is the misused call's
    // output and nothing else.
    OutputCapture errors(STDERR_FILENO);
    if (operation == 0)
        f.server->addCursor(device, index, 0.1, 0.1);
    else if (operation == 1)
        f.server->updateCursor(device, index, 0.1, 0.1);
    else
        f.server->removeCursor(device, index);
    QCOMPARE(errors.text(), line);
    // Nothing changed: no frame.
    QCOMPARE(f.commit().size(), 0);
    // The known contact must still work after the refusal: same session 0, and the position from
    // this move.
    f.server->updateCursor(2, 9, 0.6, 0.6);
    const TuioDatagram frame = f.commit().value(0);
    QCOMPARE(frame.alive(), QList<int>{0});
    QCOMPARE(frame.sets().value(0).arguments.value(2).toFloat(), 0.6f);
}

void TestTuioServer::timeTagsFollowTheWallClock()
{
    TuioReceiver receiver;
    // No fixture here: the server must run on the real clock to be compared with
    // wallClockTimeTag().
    TUIOServer server("127.0.0.1", receiver.port());
    QList<quint64> before;
    QList<quint64> after;
    for (int i = 0; i < 5; ++i) {
        // A new contact in each round gives every commit something to send, so round i matches
        // datagram 2 + i, after the two start bundles.
        server.addCursor(1, i, 0.5, 0.5);
        before << wallClockTimeTag();
        server.commitFrame();
        after << wallClockTimeTag();
    }
    const QList<TuioDatagram> all = receiver.drain(0);
    QCOMPARE(all.size(), 2 + 5);
    for (int i = 1; i < all.size(); ++i)
        QVERIFY(all.at(i).timeTag >= all.at(i - 1).timeTag);
    for (int i = 0; i < 5; ++i) {
        const quint64 tag = all.at(2 + i).timeTag;
        QVERIFY(tag <= after.at(i));
        // The tag may lie before the first reading by less than a second, which is 1 << 32 in
        // these units. The comparison comes first because the values are unsigned: with a later
        // tag the difference would wrap to a huge number.
        QVERIFY2(before.at(i) < tag || before.at(i) - tag < (quint64(1) << 32),
                 qPrintable(QString::number(double(before.at(i) - tag) / 4294967296.0)));
    }
}

// Where a frame is split depends on the length of its alive list: the counts cover every
// place the last "set" before a split can end at.
void TestTuioServer::longFramesAreSplitIntoDatagramsIPv4Carries()
{
    ServerFixture f;
    QList<int> sessions;
    // A set message with its size prefix takes 56 bytes, so 1200 of them make 67200, more than the
    // 65507 bytes an IPv4 UDP datagram can carry. Each further contact adds 4 bytes for its id and
    // one type tag to the alive message, which shifts the place of the split.
    for (int cursors = 1200; cursors < 1228; ++cursors) {
        // The first round adds 1200 contacts, each later one a single contact. None is lifted, so
        // session i belongs to contact i throughout.
        for (int i = sessions.size(); i < cursors; ++i) {
            f.server->addCursor(1, i, double(i) / cursors, 0.5);
            sessions << i;
        }
        // Every contact is moved so that each needs a set. Contact 0 keeps its place at (0, 0.25)
        // from the second round on and is still expected among the sets.
        for (int i = 0; i < cursors; ++i)
            f.server->updateCursor(1, i, double(i) / cursors, 0.25);
        const QList<TuioDatagram> frame = f.commit();
        QVERIFY(frame.size() >= 2);
        QList<int> sets;
        // Each part must make sense by itself, with the full alive list and the shared frame
        // number. Joined in order, the sets must name each session once, with none lost or
        // repeated at a split.
        for (const TuioDatagram& d : frame) {
            QVERIFY2(d.size <= TUIOServer::kMaxPacketSize, qPrintable(QString::number(d.size)));
            QVERIFY(d.isCursorBundle());
            QCOMPARE(d.alive(), sessions);
            QCOMPARE(d.fseq(), frame.first().fseq());
            sets << d.setSessions();
        }
        QCOMPARE(sets, sessions);
    }
}

void TestTuioServer::anAliveListTooLongForADatagramDropsTheFrame()
{
    // 14000 ids take 56000 bytes and their type tags another 14000. That is already more than
    // 65507 bytes before any set, and the alive list is not split.
    const int kCursors = 14000;
    ServerFixture f;
    for (int i = 0; i < kCursors; ++i)
        f.server->addCursor(1, i, 0.5, 0.5);
    OutputCapture errors(STDERR_FILENO);
    QCOMPARE(f.commit().size(), 0);
    const QByteArray line = errors.text();
    QVERIFY2(line.startsWith("TUIOServer error: frame 0 dropped: ") && line.endsWith('\n') && line.count('\n') == 1,
             line.constData());

    // The 1000 contacts left fit one datagram even with a set for each: about 5000 bytes of alive
    // list and 56000 of sets.
    for (int i = 1000; i < kCursors; ++i)
        f.server->removeCursor(1, i);
    const QList<TuioDatagram> frame = f.commit();
    QCOMPARE(frame.size(), 1);
    QCOMPARE(frame.at(0).alive().size(), 1000);
    // The dropped frame did not use up its number, so a receiver sees no gap.
    QCOMPARE(frame.at(0).fseq(), 0);
}

void TestTuioServer::targetsThatCannotBeReachedSendNothing_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("aboveTheReceiver"); // port + the receiver's port + 65536

    QTest::newRow("port 0") << QByteArray("127.0.0.1") << 0 << false;
    // Cut to 16 bits it would be the receiver's port.
    QTest::newRow("port above 65535") << QByteArray("127.0.0.1") << 65536 << true;
    QTest::newRow("negative port") << QByteArray("127.0.0.1") << -3333 << false;
    // The resolver refuses an empty label without asking a name server.
    QTest::newRow("unresolvable host") << QByteArray("unresolvable..host") << 3333 << false;
    QTest::newRow("empty host") << QByteArray() << 3333 << false;
}

void TestTuioServer::targetsThatCannotBeReachedSendNothing()
{
    QFETCH(QByteArray, host);
    QFETCH(int, port);
    QFETCH(bool, aboveTheReceiver);

    TuioReceiver receiver;
    // With the receiver on port 40000 this gives 105536, and 105536 - 65536 is 40000 again. A
    // server that cut the number would reach the receiver, and the last check would see it.
    if (aboveTheReceiver)
        port += receiver.port();
    OutputCapture errors(STDERR_FILENO);
    {
        // The inner block ends the server before the output is read. One line must cover its whole
        // life: the calls on the invalid server and its destructor add nothing to it.
        TUIOServer server(host, port);
        QVERIFY(!server.isValid());
        server.addCursor(1, 0, 0.5, 0.5);
        server.commitFrame();
        server.removeCursor(1, 0);
        server.commitFrame();
    }
    QCOMPARE(errors.text(), QByteArray("Failed to create OSC socket.  TUIOServer is not initialized!\n"));
    QCOMPARE(receiver.drain(0).size(), 0);
}

QTEST_GUILESS_MAIN(TestTuioServer)
#include "tst_tuioserver.moc"
