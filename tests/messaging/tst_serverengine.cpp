// The framework server in process against hand-written peers: identification, blocks and their
// acknowledgements, dispatch per peer, aborts, notifications, reattachment, forgetting, and peers
// that break the protocol.

#include "foreignpeer.h"
#include "identrecord.h"
#include "rawpeer.h"
#include "serverhost.h"
#include "testdispatcher.h"
#include "testframework.h"
#include "testpayload.h"

#include "evk/evkcomms/inflatebudget.h"
#include "evk/evkcomms/serversocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evklog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <thread>
#include <unistd.h>

namespace {
// Puts "mode" first and the further pairs after it in the order given; tests that compare raw
// payload bytes depend on building the same list in the same order on both sides.
std::vector<QString> api(const QString& mode, std::initializer_list<std::pair<const char*, QString>> more = {})
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), mode);
    for (const auto& item : more)
        EVKArgs::MakeArg(args, QString::fromLatin1(item.first), item.second);
    return args;
}

// The size of "data" for which the payload of {prefix..., "data=<random text>"} is exactly bytes long.
int dataSizeForPayload(const std::vector<QString>& prefix, quint32 seed, int bytes)
{
    // Works on a copy of the prefix for each probe, and uses the caller's seed, because the caller
    // later builds its message from the size found and that same seed.
    auto payloadSize = [&](int size) {
        std::vector<QString> args = prefix;
        EVKArgs::MakeArg(args, QStringLiteral("data"), TestPayload::random(size, seed));
        return int(RawPeer::payloadOf(args).size());
    };
    // Nearly linear: jump by the ratio while far off, then step one character at a time.
    int size = bytes;
    // The step limit ends a search that would otherwise swing around a length the compression
    // never hits exactly.
    for (int step = 0; step < 400; ++step) {
        const int got = payloadSize(size);
        if (got == bytes)
            return size;
        const int diff = bytes - got;
        // For example, size 65536 giving 50000 bytes leaves a diff of 15536, so size grows by
        // 15536 * 65536 / 50000 = 20363 to 85899. The product is taken in 64 bits because a diff
        // of 40000 would already give 2621440000, more than an int holds. Within 8 bytes the ratio
        // is dropped for single steps.
        size += qAbs(diff) > 8 ? int(qint64(diff) * size / got) : (diff > 0 ? 1 : -1);
    }
    // No fitting size was met; callers check for a result above 0 before they use it.
    return -1;
}

// The error lines of the log, each with its wrapped continuation lines joined back.
QStringList errorLines()
{
    QStringList errors;
    // Tells whether the last line that began a log entry was an error, so that continuation lines
    // of other entries are dropped instead of being joined to an earlier error.
    bool inError = false;
    for (const QString& line : TestFramework::logTexts(EVKLog::GetLogFilePath())) {
        // Five leading spaces mark a wrapped line. "ERR: a block of" followed by "     70000
        // bytes" becomes "ERR: a block of 70000 bytes", so a search for the whole phrase succeeds
        // wherever the log broke it.
        if (line.startsWith(QLatin1String("     "))) {
            if (inError)
                errors.last() += QLatin1Char(' ') + line.trimmed();
            continue;
        }
        // Reached by lines that begin an entry; an entry of another kind ends the error before it.
        inError = line.startsWith(QLatin1String("ERR: "));
        if (inError)
            errors << line;
    }
    return errors;
}

// Hashes the UTF-8 bytes and returns hex text, the form in which the "digest" command's reply
// gives its "sha1".
QString sha1(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// A peer that has identified itself with its own process id.
struct Peer
{
    // A failed identification is kept in "identified" for the test to check, since a QVERIFY in
    // here would leave the constructor and not the test function. The default key is the computer
    // name that tests repeat in their EVKNODE to address this peer.
    Peer(quint16 port, qint64 pid, quint16 ref = 1, const QString& key = QStringLiteral("peer-computer"))
        : raw(port)
    {
        identified = raw.identify(pid, key, ref, &answer);
    }
    // True only for a full round trip: the command was answered, the answer has type 1 and carries
    // the same value. An error answer therefore counts as a failure, which makes this the usual
    // check that a connection still works.
    bool echo(const QString& value)
    {
        EVKParsedArgs reply;
        // Starts at a value that differs from the expected 1, so a type that was never filled in
        // cannot pass.
        int type = -1;
        return raw.command(eMsgAPIOperation, api(QStringLiteral("echo"), {{"value", value}}), reply, type) && type == 1
               && reply.NamedScalar(QStringLiteral("value"), true) == value;
    }
    // Carries the peer's running sequence and counter. Tests that call sendMessage directly for a
    // new command advance theSequence themselves, or the server would see the previous command's
    // number again.
    RawPeer raw;
    // The server's own ident record, from which tests decode its node and its socket control ref.
    WireRecord answer;
    bool identified = false;
};
}

// The test functions share process-wide state: the log, the dispatcher's intervals, the inflate
// budget and the response time-out. init() resets the first two, and a function that changes one
// of the others puts the old value back. Each server test starts its own ServerHost, so no
// connections carry over.
class TestServerEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void identificationAndKeepAlive();
    void blocksAreAcknowledgedBeforeTheNext();
    void aRepeatedBlockIsStoredOnce();
    void garbageClosesOnlyThatConnection_data();
    void garbageClosesOnlyThatConnection();
    void aPayloadClaimingTooMuchFailsTheCommand();
    void commandsOfOnePeerRunInTurn();
    void largeMessagesOfSeveralPeersInflateInTurn();
    void aTypeWithoutHandlerFailsOnlyThatCommand();
    void anAbortIsEchoedAndTheCommandAnswersNothing();
    void aLateAcknowledgementOfACancelledCommandIsIgnored();
    void serverCommandOnTheServerChannel();
    void aCommandInStepsIsThePlainCommandsMessage();
    void aCommandInStepsFailsAsAPlainOne();
    void aLateErrorOfASupersededCommandChangesNothing();
    void aResponseThatNeverComesIsBounded();
    void theEndReleasesASenderWaitingForItsChannel();
    void notificationsReachTheirPeers();
    void reattachAndForget();
    void anotherUserCannotTakeASessionOver();
    void connectionsBeyondTheLimitAreClosed();
};

// Runs once before the test functions, so these settings and the registered dispatcher hold for
// all of them.
void TestServerEngine::initTestCase()
{
    // Periods of one second keep the waits short: reattachAndForget, for one, expects a detached
    // peer to be forgotten within four seconds.
    TestFramework::init(QStringLiteral("vorntest"), "[vorn]\nkeepalivesecs=1\nnotificationtimeoutsecs=1\n"
                                                    "connectiontimeoutseconds=1\n");
    TestDispatcher::Register();
}

// Qt Test calls this before each test function and each data row, so a row that searches the log
// or counts intervals finds its own entries and not those of the row before.
void TestServerEngine::init()
{
    // Debug entries are needed besides errors because reattachAndForget looks for a "DBG:" line.
    TestFramework::freshLog(EVKLog::Err | EVKLog::Dbg);
    TestDispatcher::ClearIntervals();
}

void TestServerEngine::identificationAndKeepAlive()
{
    ServerHost host;
    Peer peer(host.port(), 4242, 7);
    QVERIFY(peer.identified);
    const IdentMessage ident = IdentMessage::Decode(peer.answer.record.constData());
    // The server shares the test's process but announces a process id one higher: with the test
    // running as 1000, the ident answer names 1001.
    QCOMPARE(ident.Node().first, QCoreApplication::applicationPid() + 1);
    QVERIFY(peer.echo(QStringLiteral("hello")));

    // With evk/keepalivesecs 1 a 'K' arrives every second: three long before the default period
    // (5 s) could bring them, and not in a burst.
    peer.raw.theKeepAlives = 0;
    QElapsedTimer timer;
    timer.start();
    // quietFor does the waiting and also fails the test if another record arrives. At a period of
    // 5 s, three keep-alives would span at least 10 s, beyond the 9000 ms allowed here.
    while (peer.raw.theKeepAlives < 3 && timer.elapsed() < 9000)
        QVERIFY(peer.raw.quietFor(100));
    QVERIFY2(peer.raw.theKeepAlives >= 3, qPrintable(QString::number(peer.raw.theKeepAlives)));
    // Three beats one second apart span about 2 s even if the first comes at once; 1000 ms leaves
    // room for jitter and still rules out a burst.
    QVERIFY2(timer.elapsed() >= 1000, qPrintable(QString::number(timer.elapsed())));
}

void TestServerEngine::blocksAreAcknowledgedBeforeTheNext()
{
    ServerHost host;
    Peer peer(host.port(), 4243);
    QVERIFY(peer.identified);

    // The server's response of exactly 65,536 bytes: two blocks, the second only after the first's 'A'.
    const std::vector<QString> none;
    // The prefix is empty because the reply is expected to hold "data" alone. The target is one
    // byte more than a block can carry, which gives the smallest second block possible.
    const int size = dataSizeForPayload(none, 77, 65536);
    QVERIFY(size > 0);
    QVERIFY(peer.raw.sendMessage(eMsgAPIOperation,
                                 RawPeer::payloadOf(api(QStringLiteral("blob"), {{"size", QString::number(size)}, {"seed", "77"}})),
                                 ++peer.raw.theSequence));
    WireRecord first;
    QVERIFY(peer.raw.read(first));
    QCOMPARE(first.header.theBlockIndex, 0);
    QCOMPARE(first.header.theBlockCount, 2);
    QCOMPARE(first.header.thePayloadSize, 65535);
    // Nothing may follow while the first block is unacknowledged; the second read below succeeds
    // only because of the ack sent after this pause.
    QVERIFY(peer.raw.quietFor(300));
    peer.raw.ack(first.header);
    WireRecord second;
    QVERIFY(peer.raw.read(second));
    QCOMPARE(second.header.theBlockIndex, 1);
    QCOMPARE(second.header.thePayloadSize, 1);
    // The counter belongs to the message and not to the block, so both blocks carry the same one.
    QCOMPARE(second.header.theCounter, first.header.theCounter);
    peer.raw.ack(second.header);
    EVKParsedArgs reply;
    // The blocks cut one compressed stream, so they are joined before it is inflated; neither part
    // could be inflated alone.
    reply.FromRaw(qUncompress(first.payload + second.payload));
    QCOMPARE(reply.NamedScalar(QStringLiteral("data"), true), TestPayload::random(size, 77));

    // The peer's command of exactly 65,536 bytes: the server acknowledges each block and has it whole.
    const std::vector<QString> digest = api(QStringLiteral("digest"));
    // Here the prefix holds the mode argument, because it takes up part of the 65,536 bytes as
    // well.
    const int commandSize = dataSizeForPayload(digest, 78, 65536);
    QVERIFY(commandSize > 0);
    std::vector<QString> args = digest;
    EVKArgs::MakeArg(args, QStringLiteral("data"), TestPayload::random(commandSize, 78));
    // Checks that the list built here is the one the search measured; one byte less would fit into
    // a single block and the test would lose its point.
    QCOMPARE(RawPeer::payloadOf(args).size(), 65536);
    int type = -1;
    QVERIFY(peer.raw.command(eMsgAPIOperation, args, reply, type));
    QCOMPARE(reply.NamedScalar(QStringLiteral("sha1"), true), sha1(TestPayload::random(commandSize, 78)));
}

void TestServerEngine::aRepeatedBlockIsStoredOnce()
{
    ServerHost host;
    Peer peer(host.port(), 4244);
    QVERIFY(peer.identified);
    std::vector<QString> args = api(QStringLiteral("digest"));
    const QString data = TestPayload::random(100000, 5);
    EVKArgs::MakeArg(args, QStringLiteral("data"), data);
    const QByteArray payload = RawPeer::payloadOf(args);
    // Random text hardly compresses, so 100000 characters need more than one block; this confirms
    // that there are exactly two.
    QCOMPARE(HeaderMessage::BlockCount(payload.size()), 2);

    // The records are built by hand so that one block can be sent twice with an identical header.
    // theBlockIndex keeps its default for the first block.
    HeaderMessage header;
    header.theSequence = 1;
    header.theCounter = 1;
    header.theMessageType = eMsgAPIOperation;
    header.theBlockCount = 2;
    header.thePayloadSize = 65535;
    const QByteArray block0 = header.Encode() + "P" + payload.left(65535);
    // The repeated copy has to be acknowledged like the first, since a sender that repeats a block
    // is still waiting for its 'A'. Both acknowledgements name block 0.
    for (int copy = 0; copy < 2; ++copy) {
        peer.raw.send(block0);
        WireRecord ack;
        QVERIFY(peer.raw.read(ack));
        QCOMPARE(ack.kind, 'A');
        QCOMPARE(AckMessage::Decode(ack.record.constData()).theBlockIndex, 0);
    }
    // Only index and size change; sequence and counter stay, as this is the rest of the same
    // message.
    header.theBlockIndex = 1;
    header.thePayloadSize = payload.size() - 65535;
    peer.raw.send(header.Encode() + "P" + payload.mid(65535));
    WireRecord ack;
    QVERIFY(peer.raw.read(ack));
    QCOMPARE(ack.kind, 'A');
    QByteArray response;
    HeaderMessage last;
    QVERIFY(peer.raw.receiveMessage(response, last));
    EVKParsedArgs reply;
    reply.FromRaw(qUncompress(response));
    // Had the second copy been appended, the message would hold 65535 bytes too many and the hash
    // would not match that of the data.
    QCOMPARE(reply.NamedScalar(QStringLiteral("sha1"), true), sha1(data));
}

// Each row gives the bytes to send, whether the peer identifies itself first, and a part of the
// error the log must then contain.
void TestServerEngine::garbageClosesOnlyThatConnection_data()
{
    QTest::addColumn<bool>("identify");
    QTest::addColumn<QByteArray>("garbage");
    QTest::addColumn<QString>("logged");

    // Builds a header that is valid except for the values a row chooses to break.
    auto header = [](qint32 index, qint32 count, qint32 size) {
        HeaderMessage h;
        h.theSequence = 1;
        h.theCounter = 1;
        h.theMessageType = eMsgAPIOperation;
        h.theBlockIndex = index;
        h.theBlockCount = count;
        h.thePayloadSize = size;
        return h.Encode();
    };
    // 'Z' is 0x5a in ASCII, the number the expected log text shows.
    QByteArray unknown = ControlRecord::Blank('Z');
    QTest::newRow("unknown record kind") << true << unknown << "an unknown record kind 0x5a";
    QTest::newRow("block larger than 65535") << true << header(0, 2, 70000) << "a block of 70000 bytes";
    QTest::newRow("negative size") << true << header(0, 1, -1) << "a block of -1 bytes";
    // 0x7FFFFFFF is 2147483647, the largest qint32; that many blocks of 65535 bytes would come to
    // about 140 TB, so the count has to be refused from the header alone.
    QTest::newRow("block count 2^31-1") << true << header(0, 0x7FFFFFFF, 65535) << "a message of 2147483647 blocks";
    QTest::newRow("P without header") << true << ControlRecord::Blank('P') << "a block without header";
    QTest::newRow("A for nothing sent") << true << ControlRecord::Blank('A') << "an acknowledgement for nothing sent";
    QTest::newRow("second I") << true << ControlRecord::Blank('I') << "a second ident record";
    // The header itself is well formed, so the missing identification is what closes this
    // connection.
    QTest::newRow("header before I") << false << header(0, 1, 10) << "a record before the ident record";
    // Index 1 of 2 is in range, but no block 0 came before it. The ten payload bytes follow so
    // that the record is complete.
    QTest::newRow("block out of sequence") << true << header(1, 2, 10) + "P" + QByteArray(10, 'x') << "Block received out of sequence";
}

void TestServerEngine::garbageClosesOnlyThatConnection()
{
    QFETCH(bool, identify);
    QFETCH(QByteArray, garbage);
    QFETCH(QString, logged);
    ServerHost host;
    // Connected before the bad peer appears, so that the last check shows an existing connection
    // outliving the other's violation.
    Peer good(host.port(), 5001);
    QVERIFY(good.identified);

    RawPeer bad(host.port());
    if (identify)
        QVERIFY(bad.identify(5002, QStringLiteral("bad-computer"), 1));
    bad.send(garbage);
    // The close is awaited before the log is read, so the search does not run while the server is
    // still handling the garbage.
    QVERIFY(bad.waitClosed(3000));
    const QStringList errors = errorLines();
    QVERIFY2(!errors.filter(logged).isEmpty(), qPrintable(errors.join('\n')));
    QVERIFY(good.echo(QStringLiteral("still served")));
}

void TestServerEngine::aPayloadClaimingTooMuchFailsTheCommand()
{
    ServerHost host;
    Peer peer(host.port(), 5003);
    QVERIFY(peer.identified);
    // Qt's compressed form begins with the uncompressed length: here 2 GiB for 16 bytes.
    QByteArray payload = RawPeer::payloadOf(api(QStringLiteral("echo")));
    // Overwrites the first four bytes with 0x80000000, that is 2147483648, in big-endian order as
    // qUncompress expects; the compressed data behind them stays intact.
    qToBigEndian(quint32(0x80000000), reinterpret_cast<uchar*>(payload.data()));
    QVERIFY(peer.raw.sendMessage(eMsgAPIOperation, payload, ++peer.raw.theSequence));
    QByteArray response;
    HeaderMessage last;
    QVERIFY(peer.raw.receiveMessage(response, last));
    // The block itself follows the protocol, so the damage is answered with an error message and
    // the connection stays open, as the echo at the end confirms.
    QCOMPARE(int(last.theMessageType), int(eMsgError));
    EVKParsedArgs reply;
    reply.FromRaw(qUncompress(response));
    QCOMPARE(reply.NamedScalar(QStringLiteral("msg"), true), QString("Damaged message"));
    QVERIFY(peer.echo(QStringLiteral("next")));
}

void TestServerEngine::commandsOfOnePeerRunInTurn()
{
    ServerHost host;
    Peer one(host.port(), 5101);
    Peer two(host.port(), 5102);
    QVERIFY(one.identified && two.identified);
    // Each command takes 400 ms, long enough for the runs of two peers to overlap, and its tag
    // identifies its interval afterwards.
    auto sleep = [](const char* tag) { return RawPeer::payloadOf(api(QStringLiteral("sleep"), {{"ms", "400"}, {"tag", tag}})); };

    // Looks for an interval with the tag, whether or not it has ended, so that QTRY_VERIFY can
    // wait for the moment a command begins to run.
    auto started = [](const char* tag) {
        for (const TestDispatcher::Interval& interval : TestDispatcher::Intervals()) {
            if (interval.tag == QLatin1String(tag))
                return true;
        }
        return false;
    };
    // The first peer hands over a second command while its first one runs; the other peer's runs meanwhile.
    QVERIFY(one.raw.sendMessage(eMsgAPIOperation, sleep("one-a"), ++one.raw.theSequence));
    QVERIFY(two.raw.sendMessage(eMsgAPIOperation, sleep("two"), ++two.raw.theSequence));
    // "one-b" must not leave earlier: the test is about a command that arrives while the same
    // peer's previous one is being carried out.
    QTRY_VERIFY(started("one-a"));
    QVERIFY(one.raw.sendMessage(eMsgAPIOperation, sleep("one-b"), ++one.raw.theSequence));
    QByteArray response;
    HeaderMessage last;
    QVERIFY(two.raw.receiveMessage(response, last));
    // The first command's response answers a superseded sequence byte: only the second's comes.
    QVERIFY(one.raw.receiveMessage(response, last));
    // Confirms that the response received belongs to "one-b", whose sequence is the peer's latest.
    QCOMPARE(int(last.theSequence), int(one.raw.theSequence));

    // Keyed by tag, so the checks below do not depend on the order in which the dispatcher
    // recorded the runs.
    std::map<QString, TestDispatcher::Interval> ran;
    for (const TestDispatcher::Interval& interval : TestDispatcher::Intervals())
        ran[interval.tag] = interval;
    QCOMPARE(ran.size(), size_t(3));
    QVERIFY(ran["one-a"].end <= ran["one-b"].start);
    // Two runs overlap when each starts before the other ends: 0 to 400 and 5 to 405 do, as 0 <
    // 405 and 5 < 400.
    QVERIFY(ran["two"].start < ran["one-a"].end && ran["one-a"].start < ran["two"].end);
}

// Payloads that inflate a thousand times: peers that send them together are decoded one after
// another within the process's budget (here 3 MiB), and each still gets its answer; a small
// command of another peer is not held back meanwhile.
void TestServerEngine::largeMessagesOfSeveralPeersInflateInTurn()
{
    const qint64 budget = InflateBudget::theBytes;
    InflateBudget::theBytes = 3 * 1024 * 1024;
    // Restores the budget even when a failed check returns early. Being declared before the host,
    // the guard is destroyed after it, so the server ends under the same budget it ran with.
    const auto restore = qScopeGuard([budget] { InflateBudget::theBytes = budget; });
    ServerHost host;
    std::vector<std::unique_ptr<Peer>> peers;
    for (qint64 pid = 5111; pid <= 5113; ++pid) {
        peers.push_back(std::make_unique<Peer>(host.port(), pid));
        QVERIFY(peers.back()->identified);
    }
    Peer small(host.port(), 5114);
    QVERIFY(small.identified);
    for (size_t i = 0; i < peers.size(); ++i) {
        // Each message inflates to a little over 2 MiB. One fits into the budget of 3 MiB and two,
        // at over 4 MiB, do not, so the three have to take turns.
        const QByteArray payload = RawPeer::payloadOf(api(QStringLiteral("sleep"),
                                                          {{"ms", "300"},
                                                           {"tag", QStringLiteral("large%1").arg(i)},
                                                           {"pad", TestPayload::repeated(2 * 1024 * 1024)}}));
        // Shows that the compressed size is small; what holds the messages back is their size once
        // inflated.
        QVERIFY(payload.size() < 16 * 1024);
        QVERIFY(peers[i]->raw.sendMessage(eMsgAPIOperation, payload, ++peers[i]->raw.theSequence));
    }
    // Sent while the large messages are being worked off, and answered before any of their
    // responses is read here.
    QVERIFY(small.echo(QStringLiteral("beside them")));
    for (const std::unique_ptr<Peer>& peer : peers) {
        QByteArray response;
        HeaderMessage last;
        QVERIFY(peer->raw.receiveMessage(response, last, 10000));
        QCOMPARE(int(last.theMessageType), int(eMsgResultSet));
    }
    const std::vector<TestDispatcher::Interval> ran = TestDispatcher::Intervals();
    QCOMPARE(ran.size(), peers.size());
    // Compares each pair once and accepts either order, because the peers may be served in any
    // sequence as long as no two runs overlap.
    for (size_t a = 0; a < ran.size(); ++a) {
        for (size_t b = a + 1; b < ran.size(); ++b)
            QVERIFY2(ran[a].end <= ran[b].start || ran[b].end <= ran[a].start,
                     qPrintable(ran[a].tag + " and " + ran[b].tag + " ran at once"));
    }
    // Polled, because a peer can have its response before the server has given back the last share
    // of the budget.
    QTRY_COMPARE(InflateBudget::InUse(), qint64(0));
}

void TestServerEngine::aTypeWithoutHandlerFailsOnlyThatCommand()
{
    ServerHost host;
    Peer peer(host.port(), 5201);
    QVERIFY(peer.identified);
    // The two numbers fail for different reasons, a missing handler and a missing dispatcher, and
    // the messages tell them apart.
    const struct
    {
        int type;
        const char* message;
    } cases[] = {{7, "No handler for message type 7"}, {3000, "No dispatcher for message type 3000"}};
    for (const auto& c : cases) {
        EVKParsedArgs reply;
        int type = -1;
        // command() succeeds here although the server refuses: it reports that an answer came, and
        // the answer's type shows that it is an error.
        QVERIFY(peer.raw.command(c.type, api(QStringLiteral("echo")), reply, type));
        QCOMPARE(type, int(eMsgError));
        QVERIFY2(reply.NamedScalar(QStringLiteral("msg"), true).startsWith(QLatin1String(c.message)),
                 qPrintable(reply.NamedScalar(QStringLiteral("msg"), true)));
        QVERIFY(reply.HasNamedArg(QStringLiteral("file_id")));
        // Repeated after each case, so a failure that damages the connection is pinned to the type
        // that caused it.
        QVERIFY(peer.echo(QStringLiteral("after")));
    }
}

void TestServerEngine::anAbortIsEchoedAndTheCommandAnswersNothing()
{
    ServerHost host;
    Peer peer(host.port(), 5301);
    QVERIFY(peer.identified);
    QVERIFY(peer.raw.sendMessage(eMsgAPIOperation, RawPeer::payloadOf(api(QStringLiteral("sleep"), {{"ms", "300"}})),
                                 ++peer.raw.theSequence));
    // Goes out right after the command, well within its 300 ms, so the abort meets a command that
    // is not finished.
    peer.raw.send(ControlRecord::Blank(ControlRecord::kAbort));
    WireRecord echo;
    QVERIFY(peer.raw.read(echo));
    QCOMPARE(echo.kind, 'B');
    // 600 ms is twice the command's sleep, enough for an unwanted response to show up.
    QVERIFY(peer.raw.quietFor(600)); // the abandoned command sends no response
    QVERIFY(peer.echo(QStringLiteral("after the abort")));
}

// The peer acknowledges the block of a command that its abort has dropped only once the server
// has queued its next command on the channel, before that one's first block went out.
void TestServerEngine::aLateAcknowledgementOfACancelledCommandIsIgnored()
{
    ServerHost host;
    Peer peer(host.port(), 5311);
    QVERIFY(peer.identified);
    const EVKNODE node(5311, QStringLiteral("peer-computer"));
    EVKError error;
    // SendCommand blocks until the command is answered or cancelled, so it runs in its own thread
    // while this one plays the peer.
    std::thread server([&] {
        EVKParsedArgs result;
        error = ServerSocket::SendCommand(EVKMessageType(eMsgPointerEvent), {}, &result, node, QString());
    });
    WireRecord dropped;
    // Read without acknowledging, which leaves the block open when the abort follows.
    QVERIFY(peer.raw.read(dropped));
    QCOMPARE(dropped.kind, 'H');
    peer.raw.send(ControlRecord::Blank(ControlRecord::kAbort));
    // After the join the thread's write to "error" is complete and may be read here.
    server.join();
    QCOMPARE(QString(error), QString("Cancelled by user"));
    WireRecord echo;
    QVERIFY(peer.raw.read(echo));
    QCOMPARE(echo.kind, 'B');

    // The server's thread is held while the acknowledgement travels, then queues the next
    // command and reads the acknowledgement before its send step runs.
    QSemaphore holding;
    // The two semaphores fix the order: the server's thread reports that it is held, the peer then
    // sends the old acknowledgement, and the server goes on only after that.
    QSemaphore acknowledged;
    // host.run returns when its function has finished, so it is called from a separate thread;
    // this one has to stay free to send the acknowledgement in between.
    std::thread held([&] {
        host.run([&] {
            holding.release();
            acknowledged.acquire();
            QTcpSocket* socket = nullptr;
            {
                // The lock covers the search alone; it is released before _Send and the wait for
                // the socket.
                QMutexLocker lock(&CommonSocket::theMutex);
                for (const auto& entry : CommonSocket::theSockets) {
                    if (entry.second == node)
                        socket = entry.first;
                }
            }
            if (!socket)
                return;
            std::vector<QString> args;
            EVKArgs::MakeArg(args, QStringLiteral("count"), QStringLiteral("2"));
            // waitForReadyRead handles incoming data without returning to the event loop, so the
            // acknowledgement is met while the new command is queued but not yet sent.
            if (!host.server()->_Send(EVKMessageType(eMsgPointerEvent), args, node, dropped.header.theSequence, nullptr))
                socket->waitForReadyRead(5000); // the acknowledgement is handled here
        });
    });
    holding.acquire();
    peer.raw.ack(dropped.header);
    acknowledged.release();
    held.join();

    WireRecord next;
    QVERIFY(peer.raw.read(next));
    QCOMPARE(next.kind, 'H');
    // One higher than the dropped message: the old acknowledgement neither stood in for the new
    // block's nor used up a counter.
    QCOMPARE(int(next.header.theCounter), int(dropped.header.theCounter) + 1);
    peer.raw.ack(next.header);
    QVERIFY(peer.echo(QStringLiteral("still connected")));
    // Other errors are allowed; what must not appear is the late acknowledgement treated as a
    // breach of the protocol.
    for (const QString& line : errorLines())
        QVERIFY2(!line.contains(QLatin1String("protocol violation")), qPrintable(line));
}

void TestServerEngine::serverCommandOnTheServerChannel()
{
    ServerHost host;
    Peer peer(host.port(), 5401);
    QVERIFY(peer.identified);
    const EVKNODE node(5401, QStringLiteral("peer-computer"));
    EVKParsedArgs result;
    EVKError error;
    // The server's side waits in this thread for the answer that the test, acting as the peer,
    // sends below.
    std::thread server([&] {
        std::vector<QString> args;
        EVKArgs::MakeArg(args, QStringLiteral("count"), QStringLiteral("3"));
        error = ServerSocket::SendCommand(EVKMessageType(eMsgPointerEvent), args, &result, node, QString());
    });
    QByteArray payload;
    HeaderMessage header;
    QVERIFY(peer.raw.receiveMessage(payload, header));
    QCOMPARE(int(header.theChannel), 1);
    QCOMPARE(int(header.theCounter), 101); // the first message on 'S'
    QCOMPARE(int(header.theMessageType), int(eMsgPointerEvent));
    std::vector<QString> answer;
    EVKArgs::MakeArg(answer, QStringLiteral("seen"), QStringLiteral("3"));
    // A response repeats the sequence of the command it answers; here that is the server's number
    // and not one of the peer's own.
    QVERIFY(peer.raw.sendMessage(eMsgResultSet, RawPeer::payloadOf(answer), header.theSequence));
    server.join();
    QVERIFY2(!error, qPrintable(QString(error)));
    QCOMPARE(result.NamedScalar(QStringLiteral("seen"), true), QString("3"));
}

// The next command is made while the peer answers the last, and leaves only after the answer.
void TestServerEngine::aCommandInStepsIsThePlainCommandsMessage()
{
    ServerHost host;
    Peer peer(host.port(), 5402);
    QVERIFY(peer.identified);
    const EVKNODE node(5402, QStringLiteral("peer-computer"));
    const EVKMessageType type(eMsgPointerEvent);
    const std::vector<QString> first = api(QStringLiteral("first"), {{"count", QStringLiteral("1")}});
    const std::vector<QString> second = api(QStringLiteral("second"), {{"count", QStringLiteral("2")}});
    // Filled by the server thread and read after the join. The four errors stand for start,
    // finish, start, finish in that order.
    EVKError errors[4];
    EVKParsedArgs results[2];
    std::thread server([&] {
        errors[0] = ServerSocket::StartCommand(type, ServerSocket::PrepareCommand(type, first, node), node);
        // Prepared between start and finish, while the first command is still unanswered; that
        // overlap is what the separate steps allow.
        const QByteArray next = ServerSocket::PrepareCommand(type, second, node);
        errors[1] = ServerSocket::FinishCommand(node, &results[0]);
        errors[2] = ServerSocket::StartCommand(type, next, node);
        errors[3] = ServerSocket::FinishCommand(node, &results[1]);
    });
    HeaderMessage headers[2];
    for (int i = 0; i < 2; ++i) {
        QByteArray payload;
        QVERIFY(peer.raw.receiveMessage(payload, headers[i]));
        // Byte for byte the payload a peer would build from the same arguments, so taking the
        // command in steps leaves no trace in the message.
        QCOMPARE(payload, RawPeer::payloadOf(i == 0 ? first : second));
        QCOMPARE(int(headers[i].theChannel), 1);
        QCOMPARE(int(headers[i].theMessageType), int(eMsgPointerEvent));
        // The second command may already be prepared by now, but must stay back until the answer
        // below is sent. After the second command there is no further one to hold back.
        if (i == 0)
            QVERIFY(peer.raw.quietFor(300));
        std::vector<QString> answer;
        EVKArgs::MakeArg(answer, QStringLiteral("seen"), QString::number(i + 1));
        QVERIFY(peer.raw.sendMessage(eMsgResultSet, RawPeer::payloadOf(answer), headers[i].theSequence));
    }
    server.join();
    // The sum is cast back to 8 bits because the sequence wraps: 255 is followed by 0.
    QCOMPARE(quint8(headers[1].theSequence), quint8(headers[0].theSequence + 1));
    for (const EVKError& error : errors)
        QVERIFY2(!error, qPrintable(QString(error)));
    QCOMPARE(results[0].NamedScalar(QStringLiteral("seen"), true), QString("1"));
    QCOMPARE(results[1].NamedScalar(QStringLiteral("seen"), true), QString("2"));
    QVERIFY(peer.echo(QStringLiteral("still connected")));
}

void TestServerEngine::aCommandInStepsFailsAsAPlainOne()
{
    ServerHost host;
    Peer peer(host.port(), 5403);
    QVERIFY(peer.identified);
    const EVKNODE node(5403, QStringLiteral("peer-computer"));
    // Same computer, but a process id that never connects, so the node is well formed and
    // unreachable.
    const EVKNODE unknown(5404, QStringLiteral("peer-computer"));
    const EVKMessageType type(eMsgPointerEvent);
    const QByteArray payload = ServerSocket::PrepareCommand(type, api(QStringLiteral("any")), node);
    QVERIFY(!payload.isEmpty());
    // Without a connection there is nothing to prepare for, which shows as an empty payload.
    QVERIFY(ServerSocket::PrepareCommand(type, api(QStringLiteral("any")), unknown).isEmpty());
    const int bound = CommonSocket::theResponseTimeoutSecs;
    // Shortens the last step, which waits for an answer that never comes, to one second.
    CommonSocket::theResponseTimeoutSecs = 1;
    EVKError errors[5];
    EVKParsedArgs result;
    std::thread server([&] {
        // The first three starts must fail without sending: an unknown node, a message type other
        // than the one the payload was prepared for, and an empty payload. The fourth succeeds,
        // and its finish then runs into the time-out.
        errors[0] = ServerSocket::StartCommand(type, payload, unknown);
        errors[1] = ServerSocket::StartCommand(EVKMessageType(eMsgFileTransfer), payload, node);
        errors[2] = ServerSocket::StartCommand(type, QByteArray(), node);
        errors[3] = ServerSocket::StartCommand(type, payload, node);
        errors[4] = ServerSocket::FinishCommand(node, &result);
    });
    // The peer takes the command and never answers it.
    QByteArray received;
    HeaderMessage header;
    // Kept in a variable and checked later: returning here would destroy a thread that is still
    // joinable, which ends the program, and would leave the shortened time-out in place.
    const bool took = peer.raw.receiveMessage(received, header);
    server.join();
    CommonSocket::theResponseTimeoutSecs = bound;
    QVERIFY(took);
    // The first message to arrive is the one from the fourth start, so the refused starts sent
    // nothing ahead of it.
    QCOMPARE(received, payload);
    QCOMPARE(QString(errors[0]), QString("Not connected"));
    QCOMPARE(QString(errors[1]), QString("Internal error"));
    QCOMPARE(QString(errors[2]), QString("Internal error"));
    QVERIFY2(!errors[3], qPrintable(QString(errors[3])));
    QCOMPARE(QString(errors[4]), QString("Failed: connection error"));
}

void TestServerEngine::aLateErrorOfASupersededCommandChangesNothing()
{
    ServerHost host;
    Peer peer(host.port(), 5441);
    QVERIFY(peer.identified);
    const EVKNODE node(5441, QStringLiteral("peer-computer"));
    const int bound = CommonSocket::theResponseTimeoutSecs;
    // Short, so the test fails soon if the stale error makes the server give up or miss the real
    // answer.
    CommonSocket::theResponseTimeoutSecs = 2;
    EVKParsedArgs result;
    EVKError error;
    std::thread server([&] {
        error = ServerSocket::SendCommand(EVKMessageType(eMsgPointerEvent), {}, &result, node, QString());
    });
    QByteArray payload;
    HeaderMessage header;
    QVERIFY(peer.raw.receiveMessage(payload, header));
    // The error of an earlier, superseded command arrives first; then this command's answer.
    std::vector<QString> stale;
    EVKArgs::MakeArg(stale, QStringLiteral("msg"), QStringLiteral("too late"));
    // One below the current sequence marks the error as belonging to an earlier command; the cast
    // turns the -1 that a sequence of 0 would give into 255.
    QVERIFY(peer.raw.sendMessage(eMsgError, RawPeer::payloadOf(stale), quint8(header.theSequence - 1)));
    std::vector<QString> answer;
    EVKArgs::MakeArg(answer, QStringLiteral("seen"), QStringLiteral("1"));
    QVERIFY(peer.raw.sendMessage(eMsgResultSet, RawPeer::payloadOf(answer), header.theSequence));
    server.join();
    CommonSocket::theResponseTimeoutSecs = bound;
    // Neither the error state nor the result may show anything of the stale message.
    QVERIFY2(!error, qPrintable(QString(error)));
    QCOMPARE(result.NamedScalar(QStringLiteral("seen"), true), QString("1"));
}

void TestServerEngine::aResponseThatNeverComesIsBounded()
{
    ServerHost host;
    Peer peer(host.port(), 5451);
    QVERIFY(peer.identified);
    const EVKNODE node(5451, QStringLiteral("peer-computer"));
    const int bound = CommonSocket::theResponseTimeoutSecs;
    CommonSocket::theResponseTimeoutSecs = 1;
    EVKError error;
    qint64 waited = 0;
    std::thread server([&] {
        QElapsedTimer timer;
        timer.start();
        EVKParsedArgs result;
        error = ServerSocket::SendCommand(EVKMessageType(eMsgPointerEvent), {}, &result, node, QString());
        // Measured inside the thread around SendCommand, so starting and joining the thread do not
        // count.
        waited = timer.elapsed();
    });
    // The peer takes the command and stays connected, but never answers it.
    QByteArray payload;
    HeaderMessage header;
    QVERIFY(peer.raw.receiveMessage(payload, header));
    server.join();
    CommonSocket::theResponseTimeoutSecs = bound;
    QCOMPARE(QString(error), QString("Failed: connection error"));
    // The limit is one second: 900 ms allows for a timer that fires slightly early, and 3000 ms
    // for a busy machine.
    QVERIFY2(waited >= 900 && waited < 3000, qPrintable(QString::number(waited)));
    // The time-out ends the command and not the connection, which still serves the peer's own
    // commands.
    QVERIFY(peer.echo(QStringLiteral("still connected")));
}

void TestServerEngine::theEndReleasesASenderWaitingForItsChannel()
{
    // Declared outside the block because it is read after the host and the peer in it have been
    // destroyed.
    QElapsedTimer timer;
    {
        ServerHost host;
        Peer peer(host.port(), 5461);
        QVERIFY(peer.identified);
        // A response that the peer never acknowledges keeps the server's channel busy ...
        QVERIFY(peer.raw.sendMessage(eMsgAPIOperation, RawPeer::payloadOf(api(QStringLiteral("echo"))),
                                     ++peer.raw.theSequence));
        WireRecord unacknowledged;
        // Reading the block without acknowledging it is what keeps the channel occupied.
        QVERIFY(peer.raw.read(unacknowledged));
        QCOMPARE(unacknowledged.kind, 'H');
        // ... so the next command's response waits for it in its dispatch thread.
        QVERIFY(peer.raw.sendMessage(eMsgAPIOperation,
                                     RawPeer::payloadOf(api(QStringLiteral("sleep"), {{"ms", "0"}, {"tag", "second"}})),
                                     ++peer.raw.theSequence));
        // The end of an interval is not negative once the command has finished, so this waits
        // until the work is done and just the response is left to send.
        auto ran = [] {
            for (const TestDispatcher::Interval& interval : TestDispatcher::Intervals()) {
                if (interval.tag == QLatin1String("second") && interval.end >= 0)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ran(), 15000);
        // Started last, so the time measured is that of the destructors at the end of this block:
        // the peer's first, then the host's.
        timer.start();
    }
    // The server's end does not wait for that response: not for the acknowledgement time-out
    // (10 s), let alone the response time-out.
    QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
}

void TestServerEngine::notificationsReachTheirPeers()
{
    ServerHost host;
    Peer one(host.port(), 5501);
    Peer two(host.port(), 5502);
    QVERIFY(one.identified && two.identified);
    const EVKNODE first(5501, QStringLiteral("peer-computer"));

    // The notification's code stands in byte 3 of an 'N' record. '-' means that nothing came
    // within 2.5 s or that the record was of another kind.
    auto codeSeenBy = [](Peer& peer) {
        WireRecord record;
        return peer.raw.read(record, 2500) && record.kind == 'N' ? record.record[3] : '-';
    };
    ServerSocket::PushNotification(first, 0, {QStringLiteral("what=settings")}, QStringLiteral("S"), false);
    QCOMPARE(codeSeenBy(one), 'S');
    std::vector<QString> data;
    // Fetching takes the data the 'S' announced, after which nothing is pending.
    ServerSocket::GetNotification(first, 0, data);
    QCOMPARE(EVKArgs::NamedArg(data, QStringLiteral("what"), true), QString("settings"));
    QVERIFY(!gNotificationPending);

    // A broadcast reaches every peer but the one it was pushed for.
    ServerSocket::PushNotification(first, 0, {}, QStringLiteral("A"), true);
    QCOMPARE(codeSeenBy(two), 'A');
    // The peer the broadcast was pushed for gets nothing, so this check takes the full 2.5 s.
    QCOMPARE(codeSeenBy(one), '-');
    QVERIFY(!gNotificationPending); // data "A" leaves nothing to fetch
}

void TestServerEngine::reattachAndForget()
{
    ServerHost host;
    // The report is made on the server's own thread, where the connections are handled; host.run
    // returns when it is complete, so "rows" can be filled by reference.
    auto report = [&host] {
        std::vector<QString> rows;
        host.run([&rows] { ServerSocket::ConnectionsReport(rows); });
        return rows;
    };
    // Kept outside the scope of the first connection, to compare and continue with after the
    // reconnect.
    quint16 serverRef = 0;
    quint8 sequence = 0;
    quint8 counter = 0;
    {
        Peer peer(host.port(), 5601, 9, QStringLiteral("roaming"));
        QVERIFY(peer.identified && peer.echo(QStringLiteral("first")));
        serverRef = IdentMessage::Decode(peer.answer.record.constData()).theSocketControlRef();
        sequence = peer.raw.theSequence;
        counter = peer.raw.theCounter;
    }
    // The same process and ref within the time-out: the kept control takes the new connection and
    // the peer's counters go on.
    {
        Peer again(host.port(), 5601, 9, QStringLiteral("roaming"));
        QVERIFY(again.identified);
        // A new RawPeer starts its numbers afresh, while the kept control expects them to go on
        // from the last ones used.
        again.raw.theSequence = sequence;
        again.raw.theCounter = counter;
        // The same ref means the same control on the server's side; a new session would have been
        // given another.
        QCOMPARE(IdentMessage::Decode(again.answer.record.constData()).theSocketControlRef(), serverRef);
        QVERIFY(again.echo(QStringLiteral("second")));
        const std::vector<QString> rows = report();
        EVKParsedArgs parsed(rows);
        // One dropout counted on a single row shows that the reconnect continued the old entry and
        // added none.
        QCOMPARE(parsed.NamedVector(QStringLiteral("dropouts")), std::vector<QString>{"1"});
        QCOMPARE(parsed.NamedVector(QStringLiteral("active")), std::vector<QString>{"Y"});
    }
    // Away for longer than evk/connectiontimeoutseconds (1): forgotten at the next tick.
    QTRY_VERIFY_WITH_TIMEOUT(report().empty(), 4000);
    QVERIFY(TestFramework::logTexts(EVKLog::GetLogFilePath()).contains("DBG: >connectiontimeoutseconds"));

    // A new process of a computer replaces that computer's detached peers, not the connected ones.
    Peer stays(host.port(), 5701, 1, QStringLiteral("shared"));
    {
        Peer leaves(host.port(), 5702, 1, QStringLiteral("shared"));
        QVERIFY(leaves.identified);
    }
    // Waits until the server has noticed the closed connection. The rows follow the order of
    // arrival: "stays" is active, "leaves" is detached.
    QTRY_COMPARE(EVKParsedArgs(report()).NamedVector(QStringLiteral("active")), (std::vector<QString>{"Y", "N"}));
    Peer newcomer(host.port(), 5703, 1, QStringLiteral("shared"));
    QVERIFY(newcomer.identified);
    // Still two rows, both active: the detached entry has gone and the newcomer's has been added,
    // while "stays" was left alone.
    QTRY_COMPARE(EVKParsedArgs(report()).NamedVector(QStringLiteral("active")), (std::vector<QString>{"Y", "Y"}));
    QVERIFY(stays.echo(QStringLiteral("kept")));
}

// Process id, computer key and even the ref are no secret: an identification naming a session
// is accepted only from the account the session belongs to. Anyone else's connection is closed
// and the session goes on, attached or detached.
void TestServerEngine::anotherUserCannotTakeASessionOver()
{
    // Changing to another account for the connection takes root; without it the test is skipped
    // and not failed.
    if (geteuid() != 0)
        QSKIP("needs root to connect as another user");
    const uid_t nobody = 65534;
    ServerHost host;
    Peer victim(host.port(), 5901, 7, QStringLiteral("victim"));
    QVERIFY(victim.identified && victim.echo(QStringLiteral("before")));
    // The same ref would take the session over, another one would end it for a new one.
    for (const quint16 ref : {quint16(7), quint16(8)}) {
        // Process id and key match the victim's in both rounds; the ref is the same in the first
        // and different in the second. Neither may receive an ident answer, as either would mean
        // that the session had been touched.
        QCOMPARE(ForeignPeer::Send(nobody, host.port(), IdentRecord(5901, QStringLiteral("victim"), ref)),
                 ForeignPeer::ClosedWithoutAnswer);
        QVERIFY(victim.echo(QStringLiteral("after %1").arg(ref)));
    }
    // One refusal for each ref. The session belongs to uid 0 because the test itself runs as root.
    QCOMPARE(errorLines().filter(QStringLiteral("refused: the session is uid 0's")).size(), 2);

    // A detached session waits for its own process: another user's new process of the computer
    // does not end it as it ends that user's own detached ones.
    quint16 serverRef = 0;
    {
        Peer leaves(host.port(), 5902, 3, QStringLiteral("victim"));
        QVERIFY(leaves.identified);
        serverRef = IdentMessage::Decode(leaves.answer.record.constData()).theSocketControlRef();
    }
    auto active = [&host] {
        std::vector<QString> rows;
        host.run([&rows] { ServerSocket::ConnectionsReport(rows); });
        return EVKParsedArgs(rows).NamedVector(QStringLiteral("active"));
    };
    // The detached state has to be visible before the other user connects, or the next step would
    // meet a session that is still attached.
    QTRY_COMPARE(active(), (std::vector<QString>{"Y", "N"}));
    // A process id without a session is a legitimate newcomer, so this one is answered although it
    // comes from another account.
    QCOMPARE(ForeignPeer::Send(nobody, host.port(), IdentRecord(5903, QStringLiteral("victim"), 1)),
             ForeignPeer::Answered);
    Peer back(host.port(), 5902, 3, QStringLiteral("victim"));
    QVERIFY(back.identified);
    // Getting the earlier ref back proves that the detached session survived the other user's
    // arrival.
    QCOMPARE(IdentMessage::Decode(back.answer.record.constData()).theSocketControlRef(), serverRef);
}

// Each connection may hold a message of up to theMaxMessageBytes and a thread: the server keeps
// at most kMaxPeers open and closes the next as it comes, while the others are served as before.
void TestServerEngine::connectionsBeyondTheLimitAreClosed()
{
    ServerHost host;
    std::vector<std::unique_ptr<Peer>> peers;
    // Fills the limit exactly, and each peer is identified before the next connects, so none of
    // them is turned away.
    for (int i = 0; i < ServerSocket::kMaxPeers; ++i) {
        peers.push_back(std::make_unique<Peer>(host.port(), 6000 + i));
        QVERIFY(peers.back()->identified);
    }
    // Sends no identification: the connection is refused for the number already open, before it
    // says who it is.
    RawPeer beyond(host.port());
    QVERIFY(beyond.waitClosed());
    QCOMPARE(errorLines().filter(QStringLiteral("refused: 256 connections are open")).size(), 1);
    for (const auto& peer : peers)
        QVERIFY(peer->echo(QStringLiteral("served")));

    // A connection that goes frees its place for the next, once the server has seen it go.
    peers.pop_back();
    std::unique_ptr<Peer> next;
    QElapsedTimer timer;
    timer.start();
    // An attempt made before the server has seen the place go free is refused and leaves
    // "identified" false, so new ones are made every 50 ms for up to 15 s. The assignment destroys
    // the previous attempt after the new one has been made.
    for (next = std::make_unique<Peer>(host.port(), 7000); !next->identified && timer.elapsed() < 15000;
         next = std::make_unique<Peer>(host.port(), 7000))
        QTest::qWait(50);
    QVERIFY(next->identified);
    QVERIFY(next->echo(QStringLiteral("in its place")));
}

// Provides a QCoreApplication and no GUI, which is enough for the event loop that sockets and
// timers need.
QTEST_GUILESS_MAIN(TestServerEngine)
#include "tst_serverengine.moc"
