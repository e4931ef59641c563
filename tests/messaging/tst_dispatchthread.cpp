// One peer's dispatch thread on its own: what it runs, what it answers, abandoning a command and
// ending the thread. The peer is the node with process id 0, whose responses go to the program's
// test-response hook instead of a socket.

#include "testdispatcher.h"
#include "testframework.h"

#include "evk/evkcomms/evkdispatchthread.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkhooks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QWaitCondition>
#include <QtTest>

namespace {
// The thread that answers and the test's own thread share theResponses, so each access to it,
// init() included, holds this mutex.
QMutex theResponsesMutex;
QWaitCondition theResponsesCondition;
// Each entry pairs a response with its error flag, oldest first. nextResponse() removes what it
// returns, so a test can ask again to show that nothing further arrives.
std::vector<std::pair<std::vector<QString>, bool>> theResponses;

const EVKNODE kNode(0, QString());

// Mode and value carry the same word, so an echo command comes back with the value "echo", which
// the tests compare. qCompress() puts the uncompressed length in four bytes, high byte first,
// ahead of the zlib data; the hand-made damaged payloads below imitate that header.
QByteArray command(const QString& mode)
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), mode);
    EVKArgs::MakeArg(args, QStringLiteral("value"), mode);
    return qCompress(EVKArgs::AsByteArray(args), -1);
}

// The next response within the time, or false.
bool nextResponse(std::vector<QString>& response, bool& error, int timeoutMs = 15000)
{
    QMutexLocker lock(&theResponsesMutex);
    QElapsedTimer timer;
    timer.start();
    // The queue is looked at before the clock, so a response that is already there is returned
    // whatever the timeout. Waiting in slices of 50 ms brings the loop back to the clock even if
    // nobody signals, so a false result comes at most about one slice late. On false, response and
    // error keep the caller's values.
    while (theResponses.empty()) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        theResponsesCondition.wait(&theResponsesMutex, 50);
    }
    response = theResponses.front().first;
    error = theResponses.front().second;
    theResponses.erase(theResponses.begin());
    return true;
}

QString value(const std::vector<QString>& response, const char* name)
{
    return EVKArgs::NamedArg(response, QString::fromLatin1(name), true);
}

// The data has to be in place before the wake-up, or the thread could wake and find nothing to
// run. A test that hands over more than one message gives each its own sequence number.
void handOver(EVKDispatchThread& thread, int type, const QByteArray& payload, unsigned char sequence = 1)
{
    thread.SetDispatchData(EVKMessageType(type), payload, sequence);
    thread.Wake();
}

// This process's resident memory, in KiB; -1 when it cannot be read.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line looks like "VmRSS:   12345 kB": dropping the six characters of the label,
        // trimming and taking the first word leaves 12345. Text that is no number would give 0,
        // which the caller's check for a value above 0 rejects just as it does -1.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Unlike command(), this keeps the value apart from the mode, so a test can send text of any
// length, the empty string included, and compare it with what comes back.
QByteArray echoing(const QString& value)
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), QStringLiteral("echo"));
    EVKArgs::MakeArg(args, QStringLiteral("value"), value);
    return qCompress(EVKArgs::AsByteArray(args), -1);
}

// The tag is the name under which a test asks TestDispatcher::Running() whether this command has
// begun.
QByteArray sleeping(int ms, const QString& tag)
{
    std::vector<QString> args;
    EVKArgs::MakeArg(args, QStringLiteral("mode"), QStringLiteral("sleep"));
    EVKArgs::MakeArg(args, QStringLiteral("ms"), QString::number(ms));
    EVKArgs::MakeArg(args, QStringLiteral("tag"), tag);
    return qCompress(EVKArgs::AsByteArray(args), -1);
}
}

// It stands outside the unnamed namespace, which would give it internal linkage and hide it from
// the rest of the program. Adding the entry under the lock means that a test cannot miss the
// signal between finding the queue empty and starting to wait.
void EVKTestResponseCallback(std::vector<QString> response, bool error)
{
    QMutexLocker lock(&theResponsesMutex);
    theResponses.emplace_back(response, error);
    theResponsesCondition.wakeAll();
}

// Qt Test calls initTestCase() once, then init() before each test function and again before each
// data row. The slots share one response queue, so each test ends its thread before it returns.
class TestDispatchThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void aCommandHandedOverBeforeTheStartRuns();
    void messagesOfEverySizeOneAfterAnother();
    void aLargeMessageThatFailsIsNotKept();
    void failuresBecomeErrorResponses_data();
    void failuresBecomeErrorResponses();
    void anAbortWhileIdleChangesNothing();
    void anAbortedCommandAnswersNothing();
    void aCommandWaitingToRunIsAbandonedToo();
    void anEndAskedForBeforeTheStartStands();
    void endingReleasesACommandThatWaits();
    void endingIsBounded();
};

void TestDispatchThread::initTestCase()
{
    TestFramework::init();
    TestDispatcher::Register();
}

// A response that an earlier test or row left unread would otherwise be taken for the first answer
// of the next one.
void TestDispatchThread::init()
{
    TestDispatcher::ClearIntervals();
    QMutexLocker lock(&theResponsesMutex);
    theResponses.clear();
}

void TestDispatchThread::aCommandHandedOverBeforeTheStartRuns()
{
    EVKDispatchThread thread(true, kNode, QString(), QString());
    // Wake() has no running thread to reach here, so the thread must find the waiting command by
    // itself once it starts.
    handOver(thread, eMsgAPIOperation, command(QStringLiteral("echo")));
    thread.start();
    std::vector<QString> response;
    // Starting from the opposite of the expected value shows that the flag came from the response
    // and was not merely left untouched.
    bool error = true;
    QVERIFY(nextResponse(response, error));
    QVERIFY(!error);
    QCOMPARE(value(response, "value"), QString("echo"));
    QVERIFY(thread.TerminateThread());
}

// One thread inflates message after message into the buffer it keeps: each reads as itself,
// whatever the size of the one before, and a damaged one between changes nothing after it.
void TestDispatchThread::messagesOfEverySizeOneAfterAnother()
{
    EVKDispatchThread thread(true, kNode, QString(), QString());
    thread.start();
    const int large = 5 * 1024 * 1024; // beyond what the thread keeps
    QStringList values;
    // Each value repeats a letter of its own, "a" for the first up to "g" for the seventh, so
    // bytes left over from an earlier message would show as a wrong letter or a wrong length. The
    // large value is followed by one of 3 characters, where leftovers would be plentiful.
    for (const int size : {100000, 10, 0, large, 3, 100000, 7})
        values << QString(size, QLatin1Char(char('a' + values.size())));
    unsigned char sequence = 1;
    for (int i = 0; i < values.size(); ++i) {
        if (i == 4) {
            // The damaged message goes in straight after the large one. Its header promises 16
            // bytes, but "garbage" is not zlib data. The length 11 (4 + 7) must be given because
            // the literal starts with zero bytes, at which a plain C string would end. It uses
            // sequence number 5, so the message after it gets 6.
            handOver(thread, eMsgAPIOperation, QByteArray("\x00\x00\x00\x10garbage", 11), sequence++);
            std::vector<QString> response;
            bool error = false;
            QVERIFY(nextResponse(response, error));
            QVERIFY(error);
        }
        handOver(thread, eMsgAPIOperation, echoing(values[i]), sequence++);
        std::vector<QString> response;
        bool error = true;
        QVERIFY(nextResponse(response, error));
        QVERIFY(!error);
        QVERIFY2(value(response, "value") == values[i], qPrintable(QStringLiteral("message %1").arg(i)));
    }
    QVERIFY(thread.TerminateThread());
}

// A message that inflates to 64 MiB and then fails to parse leaves the thread holding none of it.
void TestDispatchThread::aLargeMessageThatFailsIsNotKept()
{
    EVKDispatchThread thread(true, kNode, QString(), QString());
    thread.start();
    // One item whose length field runs far past the end, followed by 64 MiB of zeros.
    QByteArray wire("\x01\x00\xff\xff\xff\x7f", 6);
    wire.append(QByteArray(64 * 1024 * 1024, '\0'));
    // Zeros compress by a factor of about a thousand, so the payload that stays in memory is only
    // some tens of KiB and hardly affects the readings.
    const QByteArray payload = qCompress(wire, -1);
    // Gives up the test's own 64 MiB before the first reading, so that the reading does not
    // include it.
    wire = QByteArray();
    const qint64 before = residentKiB();
    QVERIFY(before > 0);
    handOver(thread, eMsgAPIOperation, payload);
    std::vector<QString> response;
    bool error = false;
    QVERIFY(nextResponse(response, error));
    QVERIFY(error);
    // The text matters as well as the flag: it shows that the message was inflated and then failed
    // in parsing. A failure to inflate would also be an error, but would not test the large
    // buffer.
    QVERIFY2(value(response, "msg").startsWith("Malformed argument vector"), qPrintable(value(response, "msg")));
    const qint64 after = residentKiB();
    // A kept buffer would add about 65536 KiB, four times the 16384 KiB allowed here; the
    // allowance leaves room for ordinary growth.
    QVERIFY2(after - before < 16 * 1024, qPrintable(QStringLiteral("%1 KiB before, %2 KiB after").arg(before).arg(after)));
    QVERIFY(thread.TerminateThread());
}

// The message column holds only the beginning of the expected text, since the test compares with
// startsWith(). Types travel as int and become an EVKMessageType in handOver().
void TestDispatchThread::failuresBecomeErrorResponses_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("message");
    QTest::newRow("a framework error") << int(eMsgAPIOperation) << command(QStringLiteral("nonsense")) << "Unknown mode nonsense";
    QTest::newRow("anything else thrown") << int(eMsgAPIOperation) << command(QStringLiteral("throw")) << "Unexpected error";
    QTest::newRow("a damaged payload") << int(eMsgAPIOperation) << QByteArray("\x00\x00\x00\x10garbage", 11) << "Damaged message";
    // The payload is a valid echo command, so the type number is the only thing that can fail.
    QTest::newRow("no dispatcher for the type") << 4000 << command(QStringLiteral("echo")) << "No dispatcher for message type 4000";
    QTest::newRow("a file without announcement") << int(eMsgFileTransfer) << QByteArray() << "File transfer without announced target";
}

void TestDispatchThread::failuresBecomeErrorResponses()
{
    QFETCH(int, type);
    QFETCH(QByteArray, payload);
    QFETCH(QString, message);
    EVKDispatchThread thread(true, kNode, QString(), QString());
    thread.start();
    handOver(thread, type, payload);
    std::vector<QString> response;
    bool error = false;
    QVERIFY(nextResponse(response, error));
    QVERIFY(error);
    QVERIFY2(value(response, "msg").startsWith(message), qPrintable(value(response, "msg")));
    // Error responses carry a file_id argument for every row, not just for the file transfer.
    QVERIFY(EVKArgs::HasNamedArg(response, QStringLiteral("file_id")));
    // The thread survives and runs the next command.
    handOver(thread, eMsgAPIOperation, command(QStringLiteral("echo")), 2);
    QVERIFY(nextResponse(response, error));
    QVERIFY(!error);
    QVERIFY(thread.TerminateThread());
}

void TestDispatchThread::anAbortWhileIdleChangesNothing()
{
    EVKDispatchThread thread(true, kNode, QString(), QString());
    thread.start();
    // Idle once it has answered a command.
    handOver(thread, eMsgAPIOperation, command(QStringLiteral("echo")));
    std::vector<QString> response;
    bool error = true;
    QVERIFY(nextResponse(response, error));
    // With no command running, the abort must leave no mark behind; otherwise the next command
    // would be dropped and the wait for its response would time out.
    thread.TerminateCurrentCommand();
    handOver(thread, eMsgAPIOperation, command(QStringLiteral("echo")), 2);
    QVERIFY(nextResponse(response, error));
    QVERIFY(!error);
    QCOMPARE(value(response, "value"), QString("echo"));
    QVERIFY(thread.TerminateThread());
}

void TestDispatchThread::anAbortedCommandAnswersNothing()
{
    EVKDispatchThread thread(true, kNode, QString(), QString());
    thread.start();
    handOver(thread, eMsgAPIOperation, sleeping(200, QStringLiteral("aborted")));
    // Waiting until the command runs makes sure that the abort meets a running command and not one
    // still waiting, which is a separate test.
    QTRY_VERIFY_WITH_TIMEOUT(TestDispatcher::Running(QStringLiteral("aborted")), 15000);
    thread.TerminateCurrentCommand();
    std::vector<QString> response;
    bool error = false;
    // The command sleeps for 200 ms, so a wait of 400 ms is long enough for its answer to show up
    // if the abort had been ignored.
    QVERIFY(!nextResponse(response, error, 400));
    // And it is not run again.
    handOver(thread, eMsgAPIOperation, command(QStringLiteral("echo")), 2);
    QVERIFY(nextResponse(response, error));
    QCOMPARE(value(response, "value"), QString("echo"));
    QVERIFY(!nextResponse(response, error, 300));
    QVERIFY(thread.TerminateThread());
}

void TestDispatchThread::aCommandWaitingToRunIsAbandonedToo()
{
    EVKDispatchThread thread(true, kNode, QString(), QString());
    handOver(thread, eMsgAPIOperation, command(QStringLiteral("echo")));
    thread.TerminateCurrentCommand(); // before the thread took it
    thread.start();
    std::vector<QString> response;
    bool error = false;
    QVERIFY(!nextResponse(response, error, 300));
    // A second command shows that the abort took away only the one that was waiting and does not
    // carry over to later ones.
    handOver(thread, eMsgAPIOperation, command(QStringLiteral("echo")), 2);
    QVERIFY(nextResponse(response, error));
    QVERIFY(thread.TerminateThread());
}

// TerminateThread is true only when the thread ended within its bound (300 s).
void TestDispatchThread::anEndAskedForBeforeTheStartStands()
{
    EVKDispatchThread thread(true, kNode, QString(), QString());
    thread.start();
    // The end is asked for right after start(), so it may come before the new thread has begun its
    // work. A thread that cleared the request on beginning would wait for commands until the bound
    // ran out, and the result would be false.
    QVERIFY(thread.TerminateThread());
    QVERIFY(thread.isFinished());
}

void TestDispatchThread::endingReleasesACommandThatWaits()
{
    EVKDispatchThread thread(true, kNode, QString(), QString());
    thread.start();
    handOver(thread, eMsgAPIOperation, command(QStringLiteral("block")));
    QTRY_VERIFY_WITH_TIMEOUT(TestDispatcher::Running(QStringLiteral("block")), 15000);
    // The test does not call TestDispatcher::Release(), so it is the request to end that has to
    // get the blocked command to return.
    QVERIFY(thread.TerminateThread());
    std::vector<QString> response;
    bool error = false;
    QVERIFY(!nextResponse(response, error, 100)); // an ended thread answers nothing
}

// A command that does not give way keeps its thread, but the end waits only as long as its
// bound, and says the thread did not end.
void TestDispatchThread::endingIsBounded()
{
    EVKDispatchThread thread(true, kNode, QString(), QString());
    thread.start();
    handOver(thread, eMsgAPIOperation, command(QStringLiteral("hold")));
    QTRY_VERIFY_WITH_TIMEOUT(TestDispatcher::Running(QStringLiteral("hold")), 15000);
    // The bound is static and so shared by all dispatch threads; it is saved here and put back
    // after the measurement. One second keeps the test short, and the check for 900 ms leaves some
    // tolerance for the timers.
    const int bound = EVKDispatchThread::theTerminateTimeoutSecs;
    EVKDispatchThread::theTerminateTimeoutSecs = 1;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!thread.TerminateThread());
    QVERIFY2(timer.elapsed() >= 900, qPrintable(QString::number(timer.elapsed())));
    EVKDispatchThread::theTerminateTimeoutSecs = bound;
    // The held command must be let go before the function returns, because a QThread has to be
    // finished by the time it is destroyed.
    TestDispatcher::Release();
    QVERIFY(thread.wait(15000)); // it ends after its command
}

QTEST_GUILESS_MAIN(TestDispatchThread)
#include "tst_dispatchthread.moc"
