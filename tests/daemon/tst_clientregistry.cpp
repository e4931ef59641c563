// The registry of the daemon's clients against the server's view of their connections: a
// registration for a peer whose connection is already gone (a command that came just before its
// client went, run after the disconnect) lets the client go like a disconnected one.

#include "testframework.h"

#include "vorn/clientevents.h"

#include "evk/evkcomms/serversocket.h"

#include <QtTest>

class TestClientRegistry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void registrationOfAGonePeerIsLetGo();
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

QTEST_GUILESS_MAIN(TestClientRegistry)
#include "tst_clientregistry.moc"
