// The utility's controller commands against the real daemon: unload.

#include "utilstest.h"

#include "probeclient.h"

using namespace utilstest;

class TestUtilsController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void unloadReachesEveryClient();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestUtilsController::initTestCase()
{
    theDaemon = StartDaemon();
    QVERIFY(theDaemon);
}

void TestUtilsController::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestUtilsController::unloadReachesEveryClient()
{
    ProbeClient other;
    QVERIFY(other.start(theDaemon->port()));
    QVERIFY(other.registerEvents(_EventTypeConfiguration, QStringLiteral("0")));
    apitest::RecordSink here;
    QCOMPARE(HXApiRegisterEvent(0, here.context(), _EventTypeConfiguration, &apitest::RecordSink::callback), 1);

    const Run result = run(*theDaemon, {"unload"});
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 1);
    QVERIFY(here.waitFor(apitest::configuration(_ConfigUtilsUnload)) >= 0);
    QVERIFY(other.waitForRecord([](const _PointerEvent& e) { return ProbeClient::isConfiguration(e, _ConfigUtilsUnload); },
                                5000) >= 0);
    QCOMPARE(HXApiUnregisterEventContext(here.context()), 1);
    other.stop();

    QVERIFY(run(*theDaemon, {"unload", "now"}).out.startsWith("\nSYNTAX:"));
}

QTEST_MAIN(TestUtilsController)
#include "tst_utilscontroller.moc"
