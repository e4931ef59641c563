// TUIO over real UDP sockets on the loopback: the client keeps the source's cursors and numbers
// them by the lowest free id; the gestures app's input makes them contacts of touch source 1 and,
// with resending, passes them on through its sender, whose frames an oscpack receiver decodes;
// with the input off no port is opened.

#include "fakegestureshell.h"
#include "fakedriver.h"
#include "manualplatform.h"
#include "outputfixtures.h"
#include "platformfakes.h"
#include "tuioreceiver.h"
#include "tuiosender.h"
#include "udpports.h"

#include "appkit/tuioclient/tuioclient.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/input/tuioinput.h"
#include "vorn-gestures/input/tuioserver.h"
#include "vorn-gestures/output/eventposting.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <QtTest>

#include <random>

using namespace outputfixtures;
using tuiotest::TuioDatagram;
using tuiotest::TuioReceiver;
using tuiotest::TuioSender;
using vorngestures::TUIOServer;


namespace {
constexpr int kTimeoutMs = 5000;

// What a client's listener was told, one text a call: "add <cursor id> <session> <x> <y>",
// "update ...", "remove <cursor id> <session>".
class ListenerLog : public TUIO::TuioListener
{
public:
    // TUIO objects are left out of the log; the cases look at cursors alone.
    void addTuioObject(TUIO::TuioObject*) override {}
    void updateTuioObject(TUIO::TuioObject*) override {}
    void removeTuioObject(TUIO::TuioObject*) override {}
    void addTuioCursor(TUIO::TuioCursor* cursor) override { log("add", cursor, true); }
    void updateTuioCursor(TUIO::TuioCursor* cursor) override { log("update", cursor, true); }
    void removeTuioCursor(TUIO::TuioCursor* cursor) override { log("remove", cursor, false); }
    // Counts the frames the client accepted. A frame that changes nothing makes no cursor call, so
    // the cases wait for this number and read calls() afterwards, which relies on refresh() coming
    // after the frame's cursor calls.
    void refresh(TUIO::TuioTime) override
    {
        QMutexLocker lock(&theMutex);
        ++theFrames;
    }

    QStringList calls() const
    {
        // The client calls the listener from its receive thread while the test reads, so each
        // access holds the mutex and the caller gets a copy.
        QMutexLocker lock(&theMutex);
        return theCalls;
    }
    int frames() const
    {
        QMutexLocker lock(&theMutex);
        return theFrames;
    }

private:
    void log(const char* what, TUIO::TuioCursor* cursor, bool position)
    {
        QString call = QStringLiteral("%1 %2 %3").arg(QLatin1String(what)).arg(cursor->getCursorID()).arg(cursor->getSessionID());
        // arg() writes a double with six significant digits, so a coordinate such as 0.7f, which
        // is slightly off as a double, still reads "0.7" in the expected texts.
        if (position)
            call += QStringLiteral(" %1 %2").arg(double(cursor->getX())).arg(double(cursor->getY()));
        QMutexLocker lock(&theMutex);
        theCalls << call;
    }
    mutable QMutex theMutex;
    QStringList theCalls;
    int theFrames = 0;
};

// Time in milliseconds for the senders that are given testClock(). It moves when a case changes
// it, which makes velocities and the keep-alive exact.
double gClock = 0;
double testClock()
{
    return gClock;
}

// The arguments after the command of the datagrams' messages of one profile and command.
QList<QVariantList> messages(const QList<TuioDatagram>& datagrams, const QByteArray& profile, const QByteArray& command)
{
    QList<QVariantList> found;
    for (const TuioDatagram& datagram : datagrams) {
        for (const tuiotest::OscMessage& message : datagram.messages) {
            // Each matching message adds one list, even without arguments: an "alive" without ids
            // appears as an empty list, which differs from no message at all.
            if (message.address == profile && message.command() == command)
                found << message.arguments.mid(1);
        }
    }
    return found;
}

// The shared receiver, read from a point the test moves on.
class Receiver
{
public:
    // The socket is opened with the member, so this just reports whether that worked.
    bool start() const { return theReceiver.isValid(); }
    int port() const { return theReceiver.port(); }
    // count datagrams came since the last clear.
    bool waitForCount(int count) { return theReceiver.waitForCount(theFrom + count); }
    QList<TuioDatagram> datagrams() const { return theReceiver.datagrams().mid(theFrom); }
    // Nothing is deleted; counting merely starts further on. A datagram still under way would
    // count as new, so the cases wait for the ones they expect before they clear.
    void clear() { theFrom = theReceiver.count(); }

private:
    TuioReceiver theReceiver;
    int theFrom = 0;
};

}

class TestTuio : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void theClientKeepsTheSourcesCursors();
    void lateFramesAreDropped();
    void malformedPacketsAreDropped();
    void randomTypeTagsLeaveTheClientRunning();
    void aPortInUseLeavesTheClientUnconnected();
    void theSenderStartsAndEndsWithEmptyFrames();
    void committedFramesCarryTheChangedCursors();
    void keepAliveAfterASecond();
    void framesSplitWhenTheBundleFills();
    void theSendersCursorTable();
    void inputOffOpensNoPort();
    void tuioTouchesBecomeSourceOneAndAreResent();
    void aTouchWithoutAScreen();
    void timedGesturesOfTuioTouches();

private:
    FakeGestureShell theShell;
    FakeDisplayList theDisplays;
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
    RecordingSyntheticInput theInput;
    ScopedPlatformFake<SyntheticInput> theInputGuard{&theInput};
    GeneratorLog theGenerators;
    TouchEntryLog theEntries;
};

void TestTuio::initTestCase()
{
    // One primary screen of 1000 by 800 pixels; the expected screen positions are therefore
    // fractions of 999 and 799.
    theDisplays.list = {{1, "one", QRect(0, 0, 1000, 800), QRect(), 0, QSizeF(300, 240), true}};
    setTouchSourcePlatformFactory([] { return new ManualPlatform; });
    QVERIFY(initializeEventPosting());
}

void TestTuio::cleanupTestCase()
{
    deinitializeEventPosting();
    setTouchSourcePlatformFactory(nullptr);
}

void TestTuio::theClientKeepsTheSourcesCursors()
{
    const int port = freeUdpPort();
    TUIO::TuioClient client(port);
    ListenerLog listener;
    // The listener is added before connect(), so that no frame can be taken before it is there.
    client.addTuioListener(&listener);
    client.connect();
    QVERIFY(client.isConnected());
    TuioSender sender(port);
    // A frame consists of the session ids alive, the cursors with a new position and the frame
    // number. The position list may leave out a living cursor.
    sender.sendFrame({5}, {{5, 0.25f, 0.5f}}, 1);
    sender.sendFrame({5, 9}, {{5, 0.5f, 0.5f}, {9, 0.75f, 0.25f}}, 2);
    sender.sendFrame({5, 9}, {{5, 0.5f, 0.5f}}, 3); // no change: no update
    // Session 5 is missing from the alive list, and that alone removes it and frees cursor id 0
    // for session 12 in the next frame.
    sender.sendFrame({9}, {}, 4);
    sender.sendFrame({9, 12}, {{12, 0.125f, 0.125f}}, 5); // the lowest free id again
    sender.sendFrame({}, {}, 6);
    // Six frames are counted, the unchanged third one included.
    QTRY_COMPARE_WITH_TIMEOUT(listener.frames(), 6, kTimeoutMs);
    // The last frame ends both cursors, session 9 first: removal follows the order in which they
    // came, not their cursor ids.
    QCOMPARE(listener.calls(), (QStringList{"add 0 5 0.25 0.5", "update 0 5 0.5 0.5", "add 1 9 0.75 0.25",
                                            "remove 0 5", "add 0 12 0.125 0.125", "remove 1 9", "remove 0 12"}));
    QVERIFY(client.getTuioCursors().empty());
    client.disconnect();
    QVERIFY(!client.isConnected());
    // The port has to be free as soon as disconnect() returns, since this is checked without
    // waiting.
    QVERIFY(udpPortIsFree(port));
}

void TestTuio::lateFramesAreDropped()
{
    const int port = freeUdpPort();
    TUIO::TuioClient client(port);
    ListenerLog listener;
    client.addTuioListener(&listener);
    client.connect();
    TuioSender sender(port);
    // The numbers are measured against 300: 299 is one behind and counts as late, while 100 is 200
    // behind and is taken as a source that counts from the start again.
    sender.sendFrame({1}, {{1, 0.5f, 0.5f}}, 300);
    sender.sendFrame({1}, {{1, 0.6f, 0.5f}}, 299); // late
    sender.sendFrame({1}, {{1, 0.7f, 0.5f}}, -1);  // without a number: taken
    sender.sendFrame({1}, {{1, 0.8f, 0.5f}}, 100); // far older: the source started again
    // From 100 down to this number is 2147483747, more than a 32-bit int can hold, so a plain int
    // subtraction would overflow here.
    sender.sendFrame({1}, {{1, 0.9f, 0.5f}}, -2147483647); // the farthest older
    // Five frames are sent and four counted: the late one brings neither an update nor a refresh.
    QTRY_COMPARE_WITH_TIMEOUT(listener.frames(), 4, kTimeoutMs);
    QCOMPARE(listener.calls(), (QStringList{"add 0 1 0.5 0.5", "update 0 1 0.7 0.5", "update 0 1 0.8 0.5",
                                            "update 0 1 0.9 0.5"}));
    QCOMPARE(int(client.getTuioCursors().size()), 1);
}

void TestTuio::malformedPacketsAreDropped()
{
    const int port = freeUdpPort();
    TUIO::TuioClient client(port);
    ListenerLog listener;
    client.addTuioListener(&listener);
    client.connect();
    QUdpSocket raw;
    // A bundle begins with the eight bytes "#bundle" and NUL, then an eight-byte time tag, where 1
    // means at once. The length 16 is given because the data contains NUL bytes, at which a plain
    // string would end.
    const QByteArray bundleHeader("#bundle\0\0\0\0\0\0\0\0\1", 16);
    const QList<QByteArray> broken{
        bundleHeader + QByteArray("\0\0\1\0", 4),           // an element longer than the datagram
        bundleHeader + QByteArray("\0\0\0\x08/tuio/2", 12), // truncated inside an element
        QByteArray("/tuio/2Dcur\0,s", 14),                      // a message cut in its type tags
        QByteArray("\xff\xff\xff", 3),
        // A blob that claims a gigabyte: oscpack read past the datagram and ended the process.
        QByteArray::fromHex("2f7475696f2f3244637572002c6262004000000000000000"),
    };
    for (const QByteArray& datagram : broken)
        raw.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), quint16(port));
    TuioSender sender(port);
    // The sound frame follows the broken ones on the same port. If one of them had stopped the
    // receive thread, this frame would not arrive; if one had passed as a frame, the calls would
    // differ.
    sender.sendFrame({3}, {{3, 0.5f, 0.25f}}, 1);
    QTRY_COMPARE_WITH_TIMEOUT(listener.frames(), 1, kTimeoutMs);
    QCOMPARE(listener.calls(), (QStringList{"add 0 3 0.5 0.25"}));
}

void TestTuio::randomTypeTagsLeaveTheClientRunning()
{
    // Messages of the cursor profile with any mix of type tags over words of any value (sizes
    // among them): after every hundred, a frame still comes through.
    const int port = freeUdpPort();
    TUIO::TuioClient client(port);
    ListenerLog listener;
    client.addTuioListener(&listener);
    client.connect();
    QUdpSocket raw;
    TuioSender sender(port);
    // A fixed seed gives the same messages on each run, so a failure can be repeated.
    std::mt19937 random(40);
    // The tags b and s are repeated at the end, which makes blobs and strings more frequent: 4 and
    // 3 of the 22 characters. They are the ones whose length has to be worked out from the data.
    const QByteArray tags("ifsbhdtcrmTFNIS[]bbbss");
    // Values at the edges of 32 bits, where sizes go wrong: rounding 0xffffffff up to a multiple
    // of four starts by adding 3, which wraps round to 2.
    const quint32 words[] = {0, 1, 3, 4, 0x40, 0x40000000, 0x7fffffff, 0xfffffffc, 0xffffffff};
    for (int batch = 1; batch <= 6; ++batch) {
        for (int i = 0; i < 100; ++i) {
            QByteArray typeTags(",");
            for (int n = int(random() % 6) + 1; n > 0; --n)
                typeTags += tags.at(int(random() % quint32(tags.size())));
            // An OSC string ends with a NUL and is padded to a multiple of four: a comma, three
            // tags and the NUL are 5 bytes and grow to 8.
            typeTags += '\0';
            while (typeTags.size() % 4)
                typeTags += '\0';
            // "/tuio/2Dcur" has 11 characters; the length 12 takes in the literal's own NUL, so
            // the address is already aligned.
            QByteArray datagram = QByteArray("/tuio/2Dcur", 12) + typeTags;
            // Between 0 and 7 words follow whatever the tags call for, so the arguments may run
            // out early or leave bytes over.
            for (int n = int(random() % 8); n > 0; --n) {
                char word[4];
                // About half of the words come from the list of edge values, the rest are any 32
                // bits, written in OSC's big-endian order.
                qToBigEndian(random() % 2 ? words[random() % (sizeof words / sizeof *words)] : quint32(random()), word);
                datagram.append(word, 4);
            }
            raw.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), quint16(port));
        }
        // The frame names just this batch's session, which also removes the cursor of the batch
        // before.
        sender.sendFrame({batch}, {{batch, 0.5f, 0.5f}}, batch);
        // Waiting after each hundred keeps the socket's buffer from filling up, since UDP drops
        // what does not fit. The exact count also shows that no random message passed for a frame.
        QTRY_COMPARE_WITH_TIMEOUT(listener.frames(), batch, kTimeoutMs);
    }
    // Six adds and five removes; the cursor of the sixth batch is still there.
    QCOMPARE(listener.calls().count(), 11); // an add for each frame's cursor, a remove of the one before
}

void TestTuio::aPortInUseLeavesTheClientUnconnected()
{
    QUdpSocket holder;
    // Port 0 lets the system choose a free port, which this socket then holds on all IPv4
    // addresses while the client tries to bind it.
    QVERIFY(holder.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
    TUIO::TuioClient client(holder.localPort());
    client.connect();
    QVERIFY(!client.isConnected());
    QVERIFY(!client.lastError().empty());
}

void TestTuio::theSenderStartsAndEndsWithEmptyFrames()
{
    Receiver receiver;
    QVERIFY(receiver.start());
    {
        // The inner block ends the server's life: two frames come from its constructor and two
        // more from its destructor, four in all.
        TUIOServer server("127.0.0.1", receiver.port());
        QVERIFY(server.isValid());
        QVERIFY(receiver.waitForCount(2));
    }
    QVERIFY(receiver.waitForCount(4));
    const QList<TuioDatagram> sent = receiver.datagrams();
    for (const TuioDatagram& datagram : sent) {
        // An empty frame has two messages, an alive without ids and a frame number of -1. These
        // frames do not use up a number: the first committed one is 0.
        QCOMPARE(datagram.messages.size(), 2);
        QCOMPARE(datagram.alive(), QList<int>());
        QCOMPARE(datagram.fseq(), -1);
    }
    QCOMPARE(sent.at(0).profile(), QByteArray("/tuio/2Dcur"));
    QCOMPARE(sent.at(1).profile(), QByteArray("/tuio/2Dobj"));
    QCOMPARE(sent.at(3).profile(), QByteArray("/tuio/2Dobj"));
}

void TestTuio::committedFramesCarryTheChangedCursors()
{
    Receiver receiver;
    QVERIFY(receiver.start());
    gClock = 1000;
    TUIOServer server("127.0.0.1", receiver.port(), TUIOServer::kMaximumBufferSize, &testClock);
    // The two opening frames are awaited and skipped, so that the counts below hold just what the
    // case commits.
    QVERIFY(receiver.waitForCount(2));
    receiver.clear();
    // Cursor 3 goes out as session 0: ids on the wire are given in the order of adding and are
    // independent of the caller's cursor ids.
    server.addCursor(3, 0.25, 0.5);
    server.commitFrame();
    QVERIFY(receiver.waitForCount(1));
    QCOMPARE(messages(receiver.datagrams(), "/tuio/2Dcur", "alive"), QList<QVariantList>{{0}});
    // After the session id come x, y, the velocity in x and y and the acceleration, all zero for a
    // cursor that has just been added.
    const QList<QVariantList> added{{0, 0.25f, 0.5f, 0.0f, 0.0f, 0.0f}};
    QCOMPARE(messages(receiver.datagrams(), "/tuio/2Dcur", "set"), added);
    QCOMPARE(messages(receiver.datagrams(), "/tuio/2Dcur", "fseq"), QList<QVariantList>{{0}});

    // Moved 0.25 in 10 ms: 0.025 a millisecond; the other cursor is alive without a set.
    receiver.clear();
    gClock += 10;
    server.updateCursor(3, 0.5, 0.5);
    server.addCursor(4, 0.75, 0.75);
    server.commitFrame();
    QVERIFY(receiver.waitForCount(1));
    const QList<QVariantList> both{{0, 1}};
    QCOMPARE(messages(receiver.datagrams(), "/tuio/2Dcur", "alive"), both);
    const QList<QVariantList> sets = messages(receiver.datagrams(), "/tuio/2Dcur", "set");
    QCOMPARE(sets.size(), 2);
    // The acceleration is the change of speed over the same time: from 0 to 0.025 in 10 ms gives
    // 0.0025.
    QCOMPARE(sets.at(0), (QVariantList{0, 0.5f, 0.5f, 0.025f, 0.0f, 0.0025f}));
    QCOMPARE(sets.at(1).first(), QVariant(1));
    QCOMPARE(messages(receiver.datagrams(), "/tuio/2Dcur", "fseq"), QList<QVariantList>{{1}});

    receiver.clear();
    gClock += 10;
    // Just cursor 4 moves, so the frame has a single set, for its session 1.
    server.updateCursor(4, 0.75, 0.8);
    server.commitFrame();
    QVERIFY(receiver.waitForCount(1));
    QCOMPARE(messages(receiver.datagrams(), "/tuio/2Dcur", "set").size(), 1);
    QCOMPARE(messages(receiver.datagrams(), "/tuio/2Dcur", "set").first().first(), QVariant(1));
}

void TestTuio::keepAliveAfterASecond()
{
    Receiver receiver;
    QVERIFY(receiver.start());
    gClock = 5000;
    TUIOServer server("127.0.0.1", receiver.port(), TUIOServer::kMaximumBufferSize, &testClock);
    QVERIFY(receiver.waitForCount(2));
    receiver.clear();
    // The clock now stands at 6000, 1000 ms after the start, and the limit has to be exceeded: the
    // commit at 6001 is the one that sends.
    gClock += 1000;
    server.commitFrame(); // a second exactly: nothing yet
    gClock += 1;
    server.commitFrame();
    QVERIFY(receiver.waitForCount(2));
    const QList<TuioDatagram> sent = receiver.datagrams();
    // Two datagrams, one for cursors and one for objects. A frame sent by the first commit would
    // have arrived ahead of them and shown here.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(messages(sent, "/tuio/2Dcur", "alive"), QList<QVariantList>{{}});
    // The frame number went up with the silent frame as well.
    QCOMPARE(messages(sent, "/tuio/2Dcur", "fseq"), QList<QVariantList>{{1}});
    QCOMPARE(messages(sent, "/tuio/2Dobj", "fseq"), QList<QVariantList>{{1}});
    // frame() is the number the next commit will use: the two commits had 0 and 1.
    QCOMPARE(server.frame(), 2);
}

void TestTuio::framesSplitWhenTheBundleFills()
{
    // These two servers exist just for the limits of the buffer size: 100 is raised to 576 and
    // 100000 lowered to 65507, which is 65535 less 20 bytes of IP header and 8 of UDP header.
    QCOMPARE(TUIOServer("127.0.0.1", 9, 100).bufferSize(), 576);
    QCOMPARE(TUIOServer("127.0.0.1", 9, 100000).bufferSize(), 65507); // the largest UDP payload
    Receiver receiver;
    QVERIFY(receiver.start());
    TUIOServer server("127.0.0.1", receiver.port(), 100, &testClock);
    QVERIFY(receiver.waitForCount(2));
    receiver.clear();
    // One set takes 56 bytes in a bundle: 4 for its size, 12 for the address, 12 for the type
    // tags, 4 for the command and 24 for the arguments. Twenty of them are 1120 bytes, more than
    // one datagram of 576.
    const int cursors = 20;
    for (int i = 0; i < cursors; ++i)
        server.addCursor(i, i / 20.0, 0.5);
    server.commitFrame();
    // How many datagrams the frame is split into is not fixed, so the wait is for the sets in
    // them.
    QTRY_VERIFY_WITH_TIMEOUT(messages(receiver.datagrams(), "/tuio/2Dcur", "set").size() == cursors, kTimeoutMs);
    const QList<TuioDatagram> sent = receiver.datagrams();
    QVERIFY(sent.size() > 1);
    QVariantList everyone;
    for (int i = 0; i < cursors; ++i)
        everyone << i;
    for (const TuioDatagram& datagram : sent) {
        QVERIFY(datagram.size <= 576);
        // Each part repeats the complete alive list and the same frame number. With a partial list
        // a receiver would take the cursors left out as gone.
        QCOMPARE(messages({datagram}, "/tuio/2Dcur", "alive"), QList<QVariantList>{everyone});
        QCOMPARE(messages({datagram}, "/tuio/2Dcur", "fseq"), QList<QVariantList>{{0}});
    }
}

void TestTuio::theSendersCursorTable()
{
    TUIOServer server("127.0.0.1", freeUdpPort(), TUIOServer::kMaximumBufferSize, &testClock);
    Receiver receiver;
    QVERIFY(receiver.start());
    TUIOServer watched("127.0.0.1", receiver.port(), TUIOServer::kMaximumBufferSize, &testClock);
    QVERIFY(receiver.waitForCount(2));
    receiver.clear();
    watched.addCursor(3, 0.1, 0.1);
    // ignoreMessage() has to come before the call that warns. It also makes the case fail if the
    // warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, "TUIOServer error: attempting to add cursor that already exists, cursorID = 3");
    watched.addCursor(3, 0.2, 0.2);
    watched.removeCursor(3);
    QTest::ignoreMessage(QtWarningMsg, "TUIOServer error: attempting to remove cursor that does not exist, cursorID = 3");
    watched.removeCursor(3);
    QTest::ignoreMessage(QtWarningMsg, "TUIOServer error: attempting to move cursor that does not exist, cursorID = 7");
    watched.updateCursor(7, 0.5, 0.5);
    watched.addCursor(3, 0.3, 0.3); // the same cursor id again: a new session
    watched.commitFrame();
    QVERIFY(receiver.waitForCount(1));
    // The first add had session 0 and the last has 1, so the refused add used up no number, and
    // the refused move did not create cursor 7.
    QCOMPARE(messages(receiver.datagrams(), "/tuio/2Dcur", "alive"), QList<QVariantList>{{1}});
}

void TestTuio::inputOffOpensNoPort()
{
    const int port = freeUdpPort();
    theShell.setGesturePreference("tuio client port", port);
    theShell.setGesturePreference("receive touches from tuio", false);
    TuioInput input;
    // With the preference off start() does nothing, and the same object can be started later, once
    // the preference is on.
    input.start();
    QVERIFY(!input.isRunning());
    QVERIFY(udpPortIsFree(port));
    theShell.setGesturePreference("receive touches from tuio", true);
    input.start();
    QVERIFY(input.isRunning());
    QVERIFY(input.client()->isConnected());
    QVERIFY(!udpPortIsFree(port)); // it listens on every address
    input.stop();
    // stop() has to give the port back before it returns, as nothing waits here.
    QVERIFY(udpPortIsFree(port));
}

void TestTuio::tuioTouchesBecomeSourceOneAndAreResent()
{
    Receiver resent;
    QVERIFY(resent.start());
    const int port = freeUdpPort();
    theShell.setGesturePreference("receive touches from tuio", true);
    theShell.setGesturePreference("tuio client port", port);
    theShell.setGesturePreference("resend tuio touches", true);
    // The resending goes to the test's own receiver, on a port other than the one the input
    // listens on.
    theShell.setGesturePreference("tuio server port", resent.port());
    TuioInput input;
    input.start();
    QVERIFY(input.listener()->isResending());
    // The log is shared by all cases, so entries from earlier ones have to go before the first
    // frame is sent.
    theEntries.clear();
    TuioSender sender(port);
    const auto resentSets = [&resent] { return messages(resent.datagrams(), "/tuio/2Dcur", "set"); };
    // One frame at a time, each passed on in a frame of the sender's before the next.
    sender.sendFrame({40}, {{40, 0.5f, 0.25f}}, 1);
    QTRY_COMPARE_WITH_TIMEOUT(resentSets().size(), 1, kTimeoutMs);
    sender.sendFrame({40}, {{40, 0.75f, 0.25f}}, 2);
    QTRY_COMPARE_WITH_TIMEOUT(resentSets().size(), 2, kTimeoutMs);
    sender.sendFrame({}, {}, 3);
    // A lift sends no set, so the sign to wait for is an alive message without ids. The opening
    // frame had one too, but the last one so far belongs to the move and still names the cursor.
    QTRY_COMPARE_WITH_TIMEOUT(messages(resent.datagrams(), "/tuio/2Dcur", "alive").last(), QVariantList(), kTimeoutMs);
    // mid(1, 2) takes x and y and leaves out the session id and the velocities, which depend on
    // real time here.
    QCOMPARE(resentSets().at(0).mid(1, 2), (QVariantList{0.5f, 0.25f}));
    QCOMPARE(resentSets().at(1).mid(1, 2), (QVariantList{0.75f, 0.25f}));

    QVERIFY(theEntries.waitForCount(3));
    const QList<TouchEntry> entries = theEntries.entries();
    QList<int> states;
    for (const TouchEntry& entry : entries) {
        QCOMPARE(entry.touches.keys(), QList<int>{0}); // the cursor id, not the session id
        states << entry.touches.first().state;
    }
    QCOMPARE(states, (QList<int>{HXStylusDown, HXStylusMoved, HXStylusUp}));
    const HXStylus first = entries.first().touches.first();
    // On the 1000 by 800 screen this is 499.5 and 199.75.
    QCOMPARE(first.screenPosition, (Vector2D{999 * 0.5, 799 * 0.25}));
    // The cursor profile carries no pressure; -1 says that there is none.
    QCOMPARE(first.pressure, -1.0);
    input.stop();
    for (const char* name : {"receive touches from tuio", "tuio client port", "resend tuio touches", "tuio server port"})
        theShell.setGesturePreference(name, QVariant());
}

void TestTuio::aTouchWithoutAScreen()
{
    MessageLog log;
    // Without a display there is no rectangle for source 1. The input is started all the same, and
    // the touch ends in the message.
    theDisplays.list.clear();
    const int port = freeUdpPort();
    theShell.setGesturePreference("receive touches from tuio", true);
    theShell.setGesturePreference("tuio client port", port);
    TuioInput input;
    input.start();
    TuioSender sender(port);
    sender.sendFrame({1}, {{1, 0.5f, 0.5f}}, 1);
    // The touch is handled on the client's receive thread, so the message has to be waited for.
    QTRY_COMPARE_WITH_TIMEOUT(log.count("Error: Tried to send touches from an uninitialized touch source. Is your touch "
                                        "device configured to control the correct display? Source index: 1"),
                              1, kTimeoutMs);
    input.stop();
    theShell.setGesturePreference("receive touches from tuio", QVariant());
    theShell.setGesturePreference("tuio client port", QVariant());
}

void TestTuio::timedGesturesOfTuioTouches()
{
    // Touch source 1 on the app's own platform: the recogniser's timers run although the TUIO
    // client's receive thread, which feeds it, has no event loop.
    theDisplays.list = {{1, "one", QRect(0, 0, 1000, 800), QRect(), 0, QSizeF(300, 240), true}};
    // Without a factory the app's own platform is used. The source is removed after the change so
    // that its recogniser is made anew on that platform instead of staying on the test's.
    setTouchSourcePlatformFactory(nullptr);
    removeTouchSource(kTuioTouchSource);
    const int port = freeUdpPort();
    // The short times, 50 and 100, keep the waits for the recogniser's timers brief.
    const QList<QPair<const char*, QVariant>> preferences{
        {"receive touches from tuio", true}, {"tuio client port", port}, {"press time", 50},
        {"double tap enabled", true},        {"double tap time", 100}};
    for (const auto& preference : preferences)
        theShell.setGesturePreference(preference.first, preference.second);
    TuioInput input;
    input.start();
    theEntries.clear();
    const auto arrived = [this](HXGestureType type) {
        const QList<TouchEntry> entries = theEntries.entries();
        return std::any_of(entries.begin(), entries.end(), [type](const TouchEntry& entry) { return entry.type == type; });
    };
    TuioSender sender(port);
    // No frame follows while the finger is held, so nothing but a timer can bring the press.
    sender.sendFrame({7}, {{7, 0.5f, 0.5f}}, 1); // held
    QTRY_VERIFY_WITH_TIMEOUT(arrived(HXGesturePress), kTimeoutMs);
    sender.sendFrame({}, {}, 2);
    // Down and up are sent back to back, to stay within the press time. With double taps enabled
    // the tap is held back until no second one has come, so it depends on a timer as well.
    sender.sendFrame({8}, {{8, 0.25f, 0.25f}}, 3); // a tap, reported after the double-tap time
    sender.sendFrame({}, {}, 4);
    QTRY_VERIFY_WITH_TIMEOUT(arrived(HXGestureTap), kTimeoutMs);

    // The input stops first, so that its receive thread no longer feeds the source being removed.
    // The test's factory then goes back in for sources made later.
    input.stop();
    removeTouchSource(kTuioTouchSource);
    setTouchSourcePlatformFactory([] { return new ManualPlatform; });
    for (const auto& preference : preferences)
        theShell.setGesturePreference(preference.first, QVariant());
}

QTEST_GUILESS_MAIN(TestTuio)
#include "tst_tuio.moc"
