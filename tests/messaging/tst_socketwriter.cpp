// The connection writer that other threads write through: records stay whole and in order
// however the writes of the threads and the socket's own thread meet, nothing passes bytes that
// wait in the Qt socket, and a closed connection takes nothing and really ends.

#include "evk/evkcomms/socketwriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// One limit in milliseconds for every long wait here, the reader's poll included, so a stalled
// connection shows up as a failed check and not as a test that hangs.
const int kWaitMs = 20000;

// A record: its length (4 bytes), its source, its number (4 bytes), then 'source + number' repeated.
QByteArray record(char source, quint32 number, int payload)
{
    // The header is 9 bytes (4 + 1 + 4) and the length counts it too: a payload of 200 gives a
    // record of 209, and a payload of 0 is still a valid record.
    QByteArray bytes(9 + payload, '\0');
    const quint32 length = quint32(bytes.size());
    std::memcpy(bytes.data(), &length, 4);
    bytes[4] = source;
    std::memcpy(bytes.data() + 5, &number, 4);
    // Each byte depends on source, number and position, so parse() can rebuild the record from its
    // header alone. For source 'a' (97) and number 2 the payload runs 99, 100, 101 and wraps at
    // 256.
    for (int i = 0; i < payload; ++i)
        bytes[9 + i] = char(source + number + quint32(i));
    return bytes;
}

// The peer: a plain socket that reads everything until the connection ends.
class RawPeer
{
public:
    RawPeer()
    {
        theListener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so the system picks a free one; getsockname()
        // below reads it back for port().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(theListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(theListener, 1);
        socklen_t size = sizeof address;
        ::getsockname(theListener, reinterpret_cast<sockaddr*>(&address), &size);
        thePort = ntohs(address.sin_port);
    }
    ~RawPeer()
    {
        // The reader must be done before its descriptor is closed, and destroying a joinable
        // std::thread would terminate the program.
        if (theReader.joinable())
            theReader.join();
        ::close(theListener);
        if (theConnection >= 0)
            ::close(theConnection);
    }

    quint16 port() const { return thePort; }

    // Accepts, then reads on a thread of its own. slowStart: the first second reads nothing, so
    // that the connection's buffers fill and the sender's bytes wait.
    void start(bool slowStart)
    {
        theConnection = ::accept(theListener, nullptr, nullptr);
        theReader = std::thread([this, slowStart] {
            if (slowStart)
                std::this_thread::sleep_for(std::chrono::seconds(1));
            char buffer[65536];
            for (;;) {
                pollfd wait{theConnection, POLLIN, 0};
                if (::poll(&wait, 1, kWaitMs) <= 0)
                    return; // nothing for too long: the test then sees what is missing
                const ssize_t got = ::recv(theConnection, buffer, sizeof buffer, 0);
                // Zero is an orderly end and a negative value an error such as a reset; both count
                // as ended. A poll timeout returns above without setting the flag, which is how
                // ended() tells the two apart.
                if (got <= 0) {
                    theEnded = true;
                    return;
                }
                std::lock_guard<std::mutex> lock(theMutex);
                theBytes.append(buffer, int(got));
            }
        });
    }

    // Waits until the connection ended (or the reader gave up); the bytes it got.
    QByteArray finish()
    {
        // Joining first means the bytes are complete when they are returned. It also leaves
        // nothing to join for the destructor.
        if (theReader.joinable())
            theReader.join();
        std::lock_guard<std::mutex> lock(theMutex);
        return theBytes;
    }
    bool ended() const { return theEnded; }

private:
    int theListener = -1;
    int theConnection = -1;
    quint16 thePort = 0;
    std::thread theReader;
    std::mutex theMutex;
    QByteArray theBytes;
    std::atomic<bool> theEnded{false};
};

// The records of a stream, checked whole: for each source the numbers in order.
bool parse(const QByteArray& stream, std::map<char, std::vector<quint32>>& numbers, QString& fault)
{
    int at = 0;
    while (at < stream.size()) {
        if (stream.size() - at < 9) {
            fault = QStringLiteral("a cut record at %1").arg(at);
            return false;
        }
        quint32 length;
        std::memcpy(&length, stream.constData() + at, 4);
        const char source = stream.at(at + 4);
        quint32 number;
        std::memcpy(&number, stream.constData() + at + 5, 4);
        // A length under 9 is refused first: it would give a negative payload, and a length of 0
        // would never move the position on. Comparing with a rebuilt record also finds bytes of
        // another record mixed into this one.
        if (length < 9 || at + int(length) > stream.size()
            || stream.mid(at, int(length)) != record(source, number, int(length) - 9)) {
            fault = QStringLiteral("a damaged or cut record at %1 (source %2, number %3)").arg(at).arg(int(source)).arg(number);
            return false;
        }
        // Numbers are kept in stream order for each source. How the sources interleave is left
        // open, because threads may meet in any order.
        numbers[source].push_back(number);
        at += int(length);
    }
    return true;
}

struct Connection
{
    // Declared first and so destroyed last: the writer and the socket are gone by the time the
    // peer's destructor waits for its reader.
    RawPeer peer;
    std::unique_ptr<QTcpSocket> socket{new QTcpSocket};
    std::shared_ptr<SocketWriter> writer;

    bool open(bool slowStart)
    {
        // This has to come before start(), whose accept() blocks until a client connects.
        socket->connectToHost(QStringLiteral("127.0.0.1"), peer.port());
        peer.start(slowStart);
        if (!socket->waitForConnected(kWaitMs))
            return false;
        writer = SocketWriter::Create(socket.get());
        return true;
    }
};
}

class TestSocketWriter : public QObject
{
    Q_OBJECT
private slots:
    void recordsOfManyThreadsStayWholeAndInOrder_data();
    void recordsOfManyThreadsStayWholeAndInOrder();
    void nothingPassesTheSocketsOwnBuffer();
    void aClosedConnectionTakesNothingAndEnds_data();
    void aClosedConnectionTakesNothingAndEnds();
};

void TestSocketWriter::recordsOfManyThreadsStayWholeAndInOrder_data()
{
    QTest::addColumn<bool>("slowReader");
    QTest::addColumn<int>("largest");
    QTest::newRow("a reader that keeps up, small records") << false << 200;
    // The bound is exclusive, since sizes are taken modulo it: payloads reach at most 65534 bytes.
    QTest::newRow("a reader that starts late, records up to a block") << true << 65535;
}

// Four threads send while the socket's thread writes records of its own and moves what waits.
void TestSocketWriter::recordsOfManyThreadsStayWholeAndInOrder()
{
    QFETCH(bool, slowReader);
    QFETCH(int, largest);
    Connection connection;
    QVERIFY(connection.open(slowReader));
    const int perThread = 150;
    std::atomic<int> queued{0};
    std::atomic<int> done{0};
    std::vector<std::thread> senders;
    for (char source = 'a'; source < 'e'; ++source) {
        // The source is captured by value because the loop changes it while the threads run; the
        // rest is shared by reference.
        senders.emplace_back([&, source] {
            for (quint32 n = 0; n < quint32(perThread); ++n) {
                // The multiplier spreads the sizes: with a bound of 200, numbers 0, 1 and 2 give
                // payloads of 0, 119 and 38.
                const QByteArray bytes = record(source, n, int((n * 7919u) % quint32(largest)));
                const SocketWriter::SendResult result = connection.writer->Send({{bytes.constData(), bytes.size()}});
                if (result == SocketWriter::Queued)
                    ++queued;
            }
            ++done;
        });
    }
    QElapsedTimer clock;
    clock.start();
    quint32 own = 0;
    while (done < 4 && clock.elapsed() < kWaitMs) {
        if (own < quint32(perThread)) {
            const QByteArray bytes = record('z', own, int((own * 31u) % quint32(largest)));
            ++own;
            // The record goes in as two pieces, split after its length field, so a record of
            // another thread landing between them would be seen as damage.
            QVERIFY(connection.writer->Write({{bytes.constData(), 4}, {bytes.constData() + 4, bytes.size() - 4}}));
        }
        QVERIFY(connection.writer->Flush());
        QCoreApplication::processEvents();
    }
    for (std::thread& sender : senders)
        sender.join();
    // With the senders joined nothing new can be queued, so this call deals with the last of what
    // they left.
    QVERIFY(connection.writer->Flush());
    while (connection.socket->bytesToWrite() > 0 && clock.elapsed() < kWaitMs)
        connection.socket->waitForBytesWritten(100);
    connection.socket->disconnectFromHost();
    if (connection.socket->state() != QAbstractSocket::UnconnectedState)
        connection.socket->waitForDisconnected(kWaitMs);
    const QByteArray stream = connection.peer.finish();

    std::map<char, std::vector<quint32>> numbers;
    QString fault;
    QVERIFY2(parse(stream, numbers, fault), qPrintable(fault));
    for (char source = 'a'; source < 'e'; ++source) {
        const std::vector<quint32>& got = numbers[source];
        QCOMPARE(int(got.size()), perThread);
        for (int n = 0; n < perThread; ++n)
            QCOMPARE(got[size_t(n)], quint32(n));
    }
    // Compared with the count really written, not with perThread: the loop stops once the senders
    // are done, which may be before 150 own records.
    QCOMPARE(int(numbers['z'].size()), int(own));
    if (slowReader)
        QVERIFY2(queued > 0, "the late reader should have made senders queue");
}

// Bytes in the Qt socket's buffer go first: a send from another thread then queues.
void TestSocketWriter::nothingPassesTheSocketsOwnBuffer()
{
    Connection connection;
    QVERIFY(connection.open(true));
    // The record is 8388617 bytes, meant to exceed what the connection accepts while the peer
    // sleeps. The bytesToWrite() check below confirms that some of it waits in Qt's buffer.
    const QByteArray large = record('q', 0, 8 * 1024 * 1024);
    QVERIFY(connection.writer->Write({{large.constData(), large.size()}}));
    QVERIFY(connection.socket->bytesToWrite() > 0);
    const QByteArray small = record('r', 1, 10);
    // Starts as Sent so that Queued can only come from the call. The thread is joined at once, so
    // reading the result needs no lock.
    SocketWriter::SendResult result = SocketWriter::Sent;
    std::thread([&] { result = connection.writer->Send({{small.constData(), small.size()}}); }).join();
    QCOMPARE(int(result), int(SocketWriter::Queued));
    QVERIFY(connection.writer->Flush());
    QElapsedTimer clock;
    clock.start();
    while (connection.socket->bytesToWrite() > 0 && clock.elapsed() < kWaitMs)
        connection.socket->waitForBytesWritten(100);
    connection.socket->disconnectFromHost();
    if (connection.socket->state() != QAbstractSocket::UnconnectedState)
        connection.socket->waitForDisconnected(kWaitMs);
    // Comparing the whole stream checks order and completeness together: the small record must
    // follow the last byte of the large one.
    QCOMPARE(connection.peer.finish(), large + small);
}

void TestSocketWriter::aClosedConnectionTakesNothingAndEnds_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("aborted") << 0;
    QTest::newRow("disconnected") << 1;
    QTest::newRow("socket deleted") << 2;
}

// The writer's own descriptor must not keep a connection open that the socket closed.
void TestSocketWriter::aClosedConnectionTakesNothingAndEnds()
{
    QFETCH(int, how);
    Connection connection;
    QVERIFY(connection.open(false));
    const QByteArray first = record('a', 0, 100);
    QCOMPARE(int(connection.writer->Send({{first.constData(), first.size()}})), int(SocketWriter::Sent));
    if (how == 0)
        connection.socket->abort();
    else if (how == 1)
        connection.socket->disconnectFromHost();
    else
        connection.socket.reset();
    const QByteArray late = record('a', 1, 100);
    // No events are processed between the close and this call, so the writer must already know. In
    // the deleted case it is used after its socket is gone.
    QCOMPARE(int(connection.writer->Send({{late.constData(), late.size()}})), int(SocketWriter::Closed));
    // The writer is still alive here. If it held the connection open, the reader would give up
    // after kWaitMs and ended() would stay false.
    const QByteArray stream = connection.peer.finish();
    QVERIFY2(connection.peer.ended(), "the peer never saw the connection end");
    QCOMPARE(stream, first);
}

// Supplies a QCoreApplication without a GUI, which processEvents() in the first test relies on.
QTEST_GUILESS_MAIN(TestSocketWriter)
#include "tst_socketwriter.moc"
