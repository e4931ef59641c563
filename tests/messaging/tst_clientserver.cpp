// A framework client (this process) and a framework server (the msgserver program) in two
// processes, with a wire tap between them that records every record and can break the
// connection while both processes live on.

#include "testdispatcher.h"
#include "testframework.h"
#include "testpayload.h"
#include "testports.h"
#include "wiretap.h"

#include "evk/client/evkrequest.h"
#include "evk/client/synchronousobj.h"
#include "evk/evkcomms/clientcommsthread.h"
#include "evk/evkcomms/clientsocket.h"
#include "evk/evkcomms/commonsocket.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkstart.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {
const QByteArray kIni = "[vorn]\nkeepalivesecs=1\nconnectiontimeoutseconds=1\nlogerrors=y\nlogdebug=y\n";

struct Call
{
    bool ok = false;
    QString error;
    EVKParsedArgs reply;
};

Call call(const QString& mode, std::initializer_list<std::pair<const char*, QString>> more = {},
          const QString& target = QString())
{
    SynchronousObj object(target);
    object.theMsgType = EVKMessageType(eMsgAPIOperation);
    EVKArgs::MakeArg(object.theArgs, QStringLiteral("mode"), mode);
    for (const auto& item : more)
        EVKArgs::MakeArg(object.theArgs, QString::fromLatin1(item.first), item.second);
    Call result;
    result.ok = object.Exec();
    result.error = object.theError;
    result.reply = object.theReply;
    return result;
}

bool echoes()
{
    return call(QStringLiteral("echo"), {{"value", "x"}}).ok;
}

QString sha1(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

struct Outcome
{
    std::atomic<bool> finished{false};
    std::atomic<bool> mainObjectGone{false};
    QString error; // read once finished is set
};

// An echo command whose request is still at work for a while after the command has ended.
class HeldCommand : public EVKRequest
{
public:
    HeldCommand(Outcome& outcome, const std::atomic<bool>& mainObjectGone)
        : EVKRequest(theEVKMainObject, {QStringLiteral("mode=echo")})
        , theOutcome(outcome)
        , theMainObjectGone(mainObjectGone)
    {
    }

    void BackgroundThreadAction() override
    {
        theError = ClientSocket::SendCommand(QString(), eMsgAPIOperation, theRequestArgs, &theReply, QString(), nullptr);
        QThread::msleep(100);
    }
    void ForegroundThreadAction() override
    {
        Done();
        theOutcome.error = theError;
        theOutcome.mainObjectGone = theMainObjectGone.load();
        theOutcome.finished = true;
    }

private:
    Outcome& theOutcome;
    const std::atomic<bool>& theMainObjectGone;
};

// The msgserver program on a fixed port, with a data root of its own.
class ServerProcess
{
public:
    explicit ServerProcess(quint16 port)
        : thePort(port)
    {
        TestFramework::writeFile(theRoot.path() + QStringLiteral("/Library/Preferences/vorn/vorn.ini"), kIni);
    }
    ~ServerProcess() { stop(); }

    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VORN_ROOT"), theRoot.path());
        theProcess.reset(new QProcess);
        theProcess->setProcessEnvironment(environment);
        theProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        theProcess->start(QStringLiteral(MSGSERVER_PATH), {QStringLiteral("--port"), QString::number(thePort)});
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000 && theProcess->waitForReadyRead(10000)) {
            if (theProcess->readAll().contains("listening"))
                return true;
        }
        return false;
    }
    void stop()
    {
        if (!theProcess)
            return;
        theProcess->kill();
        theProcess->waitForFinished();
        theProcess.reset();
    }
    QStringList logTexts() const
    {
        return TestFramework::logTexts(theRoot.path() + QStringLiteral("/Library/Preferences/vorn/vornmsgserver.log"));
    }

private:
    QTemporaryDir theRoot;
    quint16 thePort;
    std::unique_ptr<QProcess> theProcess;
};

// How often a side logged that it forgot a peer away too long.
int forgotten(const QStringList& log)
{
    return int(log.count(QStringLiteral("DBG: >connectiontimeoutseconds")));
}

// The records the tap saw from the client's command channel headers on, in order.
std::vector<WireTap::Seen> headersTo(const std::vector<WireTap::Seen>& seen, WireTap::Direction direction)
{
    std::vector<WireTap::Seen> headers;
    for (const WireTap::Seen& entry : seen) {
        if (entry.direction == direction && entry.record.kind == 'H')
            headers.push_back(entry);
    }
    return headers;
}

// The data size for which the payload of the arguments plus "data=<random text>" is exactly bytes.
int dataSizeForPayload(const std::function<QByteArray(int)>& payloadOf, int bytes)
{
    int size = bytes;
    for (int step = 0; step < 400; ++step) {
        const int got = payloadOf(size).size();
        if (got == bytes)
            return size;
        const int diff = bytes - got;
        size += qAbs(diff) > 8 ? int(qint64(diff) * size / got) : (diff > 0 ? 1 : -1);
    }
    return -1;
}

// The order in which the tap saw a two-block message and its acknowledgements.
QString blockOrder(const std::vector<WireTap::Seen>& seen, WireTap::Direction data)
{
    QString order;
    for (const WireTap::Seen& entry : seen) {
        const bool isData = entry.direction == data && entry.record.kind == 'H' && entry.record.header.theBlockCount == 2;
        const bool isAck = entry.direction != data && entry.record.kind == 'A';
        if (isData)
            order += QStringLiteral("H%1(%2) ").arg(entry.record.header.theBlockIndex).arg(entry.record.payload.size());
        else if (isAck && !order.isEmpty() && order.count(QLatin1Char('A')) < 2)
            order += QStringLiteral("A%1 ").arg(AckMessage::Decode(entry.record.record.constData()).theBlockIndex);
    }
    return order.trimmed();
}
}

class TestClientServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandsAndResponses();
    void aTwoBlockPayloadWaitsForEachAcknowledgement();
    void fiveMebibytesArriveIntact();
    void keepAliveEveryPeriod();
    void silenceDropsTheConnection();
    void aBrokenConnectionIsReattached();
    void aBlockInFlightIsSentAgainAfterReattachment();
    void aPeerAwayTooLongIsForgotten();
    void theServerComesBack();
    void theConnectedFlagFollowsOnlyTheDefaultTarget();
    void theEndWaitsForARequestInFlight();

private:
    std::vector<QString> report();

    std::unique_ptr<ServerProcess> theServer;
    std::unique_ptr<WireTap> theTap;
};

void TestClientServer::initTestCase()
{
    const quint16 serverPort = testports::ReservePort();
    theTap.reset(new WireTap(serverPort));
    theServer.reset(new ServerProcess(serverPort));
    QVERIFY(theServer->start());

    // Short intervals of this client; the server's come from its ini file.
    CommonSocket::theKeptAliveTimeoutMs = 1500;
    CommonSocket::theResendCountdownSecs = 1;
    ClientSocket::theShortRetryMs = 200;
    TestFramework::init(QStringLiteral("vorntest"), kIni + "[server]\nport=" + QByteArray::number(theTap->port()) + "\n");
    TestDispatcher::Register();
    static char name[] = "tst_clientserver";
    static char* argv[] = {name, nullptr};
    QCOMPARE(EVKExec(1, argv, false, true, false, eEVKAppWindowless, false, false, false, nullptr), 0);
    QVERIFY(ClientSocket::PrimaryInstance());
    QTRY_VERIFY_WITH_TIMEOUT(EVKRequest::theConnected, 5000);
}

void TestClientServer::cleanupTestCase()
{
    terminate_with_exceptions();
    theServer.reset();
    theTap.reset();
}

std::vector<QString> TestClientServer::report()
{
    const Call result = call(QStringLiteral("report"));
    std::vector<QString> active = result.reply.NamedVector(QStringLiteral("active"));
    std::vector<QString> dropouts = result.reply.NamedVector(QStringLiteral("dropouts"));
    std::vector<QString> rows;
    for (size_t i = 0; i < active.size() && i < dropouts.size(); ++i)
        rows.push_back(active[i] + QLatin1Char('/') + dropouts[i]);
    return rows;
}

void TestClientServer::commandsAndResponses()
{
    const Call echo = call(QStringLiteral("echo"), {{"value", QStringLiteral("grüße")}});
    QVERIFY(echo.ok);
    QCOMPARE(echo.error, QString("ok!"));
    QCOMPARE(echo.reply.NamedScalar(QStringLiteral("value"), true), QString("grüße"));

    const Call failed = call(QStringLiteral("fail"), {{"message", "the server says no"}});
    QVERIFY(!failed.ok);
    QCOMPARE(failed.error, QString("the server says no"));

    // The server starts a command of its own during ours; this client's dispatch thread answers it.
    const Call pushed = call(QStringLiteral("push"), {{"count", "3"}});
    QVERIFY2(pushed.ok, qPrintable(pushed.error));
    QCOMPARE(pushed.reply.NamedScalar(QStringLiteral("seen"), true), QString("3"));
}

void TestClientServer::aTwoBlockPayloadWaitsForEachAcknowledgement()
{
    // The server's response, exactly 65,536 bytes of payload.
    const int responseSize = dataSizeForPayload(
        [](int size) {
            std::vector<QString> args;
            EVKArgs::MakeArg(args, QStringLiteral("data"), TestPayload::random(size, 91));
            return qCompress(EVKArgs::AsByteArray(args), -1);
        },
        65536);
    QVERIFY(responseSize > 0);
    theTap->clearSeen();
    const Call blob = call(QStringLiteral("blob"), {{"size", QString::number(responseSize)}, {"seed", "91"}});
    QVERIFY(blob.ok);
    QCOMPARE(blob.reply.NamedScalar(QStringLiteral("data"), true), TestPayload::random(responseSize, 91));
    // The last acknowledgement may pass the tap just after the call has returned.
    QTRY_COMPARE(blockOrder(theTap->seen(), WireTap::ToClient), QString("H0(65535) A0 H1(1) A1"));

    // This client's command, exactly 65,536 bytes with the standard arguments.
    auto commandPayload = [](int size) {
        std::vector<QString> args;
        EVKArgs::MakeArg(args, QStringLiteral("mode"), QStringLiteral("digest"));
        EVKArgs::MakeArg(args, QStringLiteral("data"), TestPayload::random(size, 92));
        return qCompress(EVKArgs::AsByteArray(EVKRequest::StdArgs(nullptr, args)), -1);
    };
    const int commandSize = dataSizeForPayload(commandPayload, 65536);
    QVERIFY(commandSize > 0);
    theTap->clearSeen();
    const Call digest = call(QStringLiteral("digest"), {{"data", TestPayload::random(commandSize, 92)}});
    QVERIFY(digest.ok);
    QCOMPARE(digest.reply.NamedScalar(QStringLiteral("sha1"), true), sha1(TestPayload::random(commandSize, 92)));
    QTRY_COMPARE(blockOrder(theTap->seen(), WireTap::ToServer), QString("H0(65535) A0 H1(1) A1"));
}

void TestClientServer::fiveMebibytesArriveIntact()
{
    const int size = 5 * 1024 * 1024;
    const QString data = TestPayload::random(size, 7);
    const Call sent = call(QStringLiteral("digest"), {{"data", data}});
    QVERIFY2(sent.ok, qPrintable(sent.error));
    QCOMPARE(sent.reply.NamedScalar(QStringLiteral("size"), true), QString::number(size));
    QCOMPARE(sent.reply.NamedScalar(QStringLiteral("sha1"), true), sha1(data));

    const Call received = call(QStringLiteral("blob"), {{"size", QString::number(size)}, {"seed", "7"}});
    QVERIFY2(received.ok, qPrintable(received.error));
    QVERIFY(received.reply.NamedScalar(QStringLiteral("data"), true) == data);
}

// One keep-alive byte a period (evk/keepalivesecs 1): four come long before the default period
// (5 s) could bring them, and not in a burst (a late tick shortens only the gap after it).
void TestClientServer::keepAliveEveryPeriod()
{
    theTap->clearSeen();
    std::vector<qint64> times;
    auto keepAlives = [&] {
        times.clear();
        for (const WireTap::Seen& entry : theTap->seen()) {
            if (entry.direction == WireTap::ToClient && entry.record.kind == 'K')
                times.push_back(entry.msecs);
        }
        return times.size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(keepAlives() >= 4, 12000);
    QVERIFY2(times[3] - times[0] >= 1500, qPrintable(QString::number(times[3] - times[0])));
}

void TestClientServer::silenceDropsTheConnection()
{
    QCOMPARE(theTap->open(), 1);
    theTap->clearSeen();
    // A keep-alive byte has passed: the client has heard from the server.
    auto keepAliveSeen = [this] {
        const std::vector<WireTap::Seen> seen = theTap->seen();
        return std::any_of(seen.begin(), seen.end(), [](const WireTap::Seen& entry) {
            return entry.direction == WireTap::ToClient && entry.record.kind == 'K';
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(keepAliveSeen(), 15000);
    const int accepted = theTap->accepted();
    theTap->mute(WireTap::ToClient, true);
    qint64 lastHeard = 0;
    for (const WireTap::Seen& entry : theTap->seen()) {
        if (entry.direction == WireTap::ToClient)
            lastHeard = entry.msecs;
    }
    // After the client's silence limit (1.5 s here), not before, it closes the connection and
    // connects anew.
    QTRY_VERIFY_WITH_TIMEOUT(theTap->accepted() > accepted, 15000);
    const qint64 silence = theTap->msecs() - lastHeard;
    QVERIFY2(silence >= 1400, qPrintable(QString::number(silence)));
    theTap->mute(WireTap::ToClient, false);
    theTap->dropConnections(); // the attempt made while muted is no good: the next one is
    QTRY_VERIFY_WITH_TIMEOUT(EVKRequest::theConnected && echoes(), 15000);
}

void TestClientServer::aBrokenConnectionIsReattached()
{
    QVERIFY(echoes());
    const std::vector<QString> before = report();
    QCOMPARE(before.size(), size_t(1));
    const int dropouts = before.front().section(QLatin1Char('/'), 1).toInt();
    const std::vector<WireTap::Seen> headers = headersTo(theTap->seen(), WireTap::ToServer);
    QVERIFY(!headers.empty());
    const quint8 lastCounter = headers.back().record.header.theCounter;

    theTap->clearSeen();
    theTap->dropConnections();
    QTRY_VERIFY_WITH_TIMEOUT(theTap->open() == 1 && echoes(), 15000);
    // The same control on both sides: the channel's message counter goes on.
    const std::vector<WireTap::Seen> after = headersTo(theTap->seen(), WireTap::ToServer);
    QVERIFY(!after.empty());
    QCOMPARE(int(after.front().record.header.theCounter), int(quint8(lastCounter + 1)));
    QCOMPARE(report(), std::vector<QString>{"Y/" + QString::number(dropouts + 1)});
}

void TestClientServer::aBlockInFlightIsSentAgainAfterReattachment()
{
    QVERIFY(echoes());
    theTap->clearSeen();
    theTap->hold(WireTap::ToServer, true);
    Call result;
    std::thread caller([&result] { result = call(QStringLiteral("echo"), {{"value", "again"}}); });
    QTRY_VERIFY(!headersTo(theTap->seen(), WireTap::ToServer).empty());
    // The held block never reaches the server: the connection breaks with it in flight.
    theTap->dropConnections();
    theTap->hold(WireTap::ToServer, false);
    caller.join();
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.reply.NamedScalar(QStringLiteral("value"), true), QString("again"));
    const std::vector<WireTap::Seen> headers = headersTo(theTap->seen(), WireTap::ToServer);
    QVERIFY(headers.size() >= 2);
    QCOMPARE(headers[1].record.header.theCounter, headers[0].record.header.theCounter);
    QVERIFY(headers[1].connection != headers[0].connection);
}

void TestClientServer::aPeerAwayTooLongIsForgotten()
{
    QVERIFY(echoes());
    const int clientForgot = forgotten(TestFramework::logTexts(EVKLog::GetLogFilePath()));
    const int serverForgot = forgotten(theServer->logTexts());
    theTap->refuse(true);
    theTap->dropConnections();
    // Beyond evk/connectiontimeoutseconds (1) each side forgets the other at its next tick.
    QTRY_VERIFY_WITH_TIMEOUT(forgotten(TestFramework::logTexts(EVKLog::GetLogFilePath())) > clientForgot
                                 && forgotten(theServer->logTexts()) > serverForgot,
                             15000);
    theTap->clearSeen();
    theTap->refuse(false);
    QTRY_VERIFY_WITH_TIMEOUT(echoes(), 15000);
    // A new control on both sides: counters start again and nothing counts as a reattachment.
    const std::vector<WireTap::Seen> headers = headersTo(theTap->seen(), WireTap::ToServer);
    QVERIFY(!headers.empty());
    QCOMPARE(int(headers.front().record.header.theCounter), 1);
    QCOMPARE(report(), std::vector<QString>{"Y/0"});
}

void TestClientServer::theServerComesBack()
{
    QVERIFY(echoes());
    theServer->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!EVKRequest::theConnected, 15000);
    QElapsedTimer timer;
    timer.start();
    const Call refused = call(QStringLiteral("echo"));
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, QString("Not Connected"));
    // At once, not after the response time-out (300 s).
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));

    QVERIFY(theServer->start());
    QTRY_VERIFY_WITH_TIMEOUT(echoes(), 15000);
}

void TestClientServer::theConnectedFlagFollowsOnlyTheDefaultTarget()
{
    // Nothing listens on 127.0.0.2: that target fails again and again.
    QVERIFY(ClientCommsInit(0, QStringLiteral("127.0.0.2")));
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(100);
        QVERIFY(EVKRequest::theConnected);
    }
    QVERIFY(echoes());
    const Call remote = call(QStringLiteral("echo"), {}, QStringLiteral("127.0.0.2"));
    QCOMPARE(remote.error, QString("Not Connected"));

    TestFramework::freshLog(EVKLog::Err);
    QVERIFY(!ClientCommsInit(0, QStringLiteral("127.0.0.2")));
    QVERIFY(TestFramework::logTexts(EVKLog::GetLogFilePath()).contains("***: CommsInit - failed, already called for 127.0.0.2"));
}

// Last: it ends the framework. A command still unanswered when request processing's bound
// passes fails once its connection goes, and the framework's end waits for its request before the
// main object, which the request refers to, goes.
void TestClientServer::theEndWaitsForARequestInFlight()
{
    QVERIFY(echoes());
    std::atomic<bool> mainObjectGone{false};
    QObject::connect(theEVKMainObject, &QObject::destroyed, [&mainObjectGone] { mainObjectGone = true; });
    Outcome outcome;
    theTap->clearSeen();
    theTap->hold(WireTap::ToServer, true);
    (new HeldCommand(outcome, mainObjectGone))->Dispatch();
    QTRY_VERIFY(!headersTo(theTap->seen(), WireTap::ToServer).empty());

    EVKRequest::theStopWaitMs = 300;
    terminate_with_exceptions();
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.mainObjectGone);
    QCOMPARE(outcome.error, QString("Failed: connection error"));
    theTap->hold(WireTap::ToServer, false);
}

QTEST_GUILESS_MAIN(TestClientServer)
#include "tst_clientserver.moc"
