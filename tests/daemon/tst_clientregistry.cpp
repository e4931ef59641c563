// The registry of the daemon's clients against the server's view of their connections: a
// registration for a peer whose connection is already gone (a command that came just before its
// client went, run after the disconnect) lets the client go like a disconnected one, and a
// client that has gone holds only a short gap's records until it is let go.

#include "testframework.h"

#include "vorn/clientevents.h"

#include "evk/evkcomms/serversocket.h"

#include <QtTest>

#include <cstring>

class TestClientRegistry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void registrationOfAGonePeerIsLetGo();
    void aGoneClientHoldsFewRecords();
};

void TestClientRegistry::initTestCase()
{
    TestFramework::init(QStringLiteral("vorn"));
    ClientEvents::theHousekeepIntervalMs = 100;
}

void TestClientRegistry::cleanupTestCase()
{
    ClientEvents::TerminateAll();
}

void TestClientRegistry::registrationOfAGonePeerIsLetGo()
{
    ServerSocket server; // knows no connection of the node
    const EVKNODE gone(4242, QStringLiteral("computer"));
    QVERIFY(!ServerSocket::IsConnected(gone));
    ClientEvents::Register(gone, QStringLiteral("callback"), QStringLiteral("context"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!ClientEvents::AnyConnected(), 3000);
    QTest::qWait(300); // and it stays gone: its removal ran
    QVERIFY(!ClientEvents::AnyConnected());
}

// Touches go on flowing after a client went: it keeps the newest of them for its return, not a
// whole queue's worth, and once it is let go nothing of it stays.
void TestClientRegistry::aGoneClientHoldsFewRecords()
{
    ServerSocket server; // knows no connection of the node
    const EVKNODE gone(4343, QStringLiteral("computer"));
    ClientEvents::Register(gone, QStringLiteral("callback"), QStringLiteral("context"), _EventTypeXY);
    QCOMPARE(ClientEvents::ClientCount(), size_t(1));
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.type = _EventTypeXY;
    for (size_t i = 0; i < 20 * ClientEvents::kGoneQueuedRecords; ++i)
        ClientEvents::PostEvent(record);
    QCOMPARE(ClientEvents::QueuedRecords(gone), ClientEvents::kGoneQueuedRecords);
    QTRY_COMPARE_WITH_TIMEOUT(ClientEvents::ClientCount(), size_t(0), 3000);
    QCOMPARE(ClientEvents::QueuedRecords(gone), size_t(0));
}

QTEST_GUILESS_MAIN(TestClientRegistry)
#include "tst_clientregistry.moc"
