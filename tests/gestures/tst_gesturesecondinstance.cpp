// A second instance of the gestures app for the same user: its per-user registration is refused
// because the first holds it, the first is signalled to open its settings window, and this one
// quits from its main thread.

#include "daemonlink.h"
#include "fakegestureshell.h"
#include "platformfakes.h"
#include "probeclient.h"

#include "vorn-gestures/input/vornlink.h"

#include <QtTest>

#include <unistd.h>

namespace {
constexpr int kTimeoutMs = 15000;
}

class TestGestureSecondInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theSecondInstanceQuits();

private:
    FakeGestureShell theShell;
    FakeDisplayList theDisplays;
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theFirst;
};

void TestGestureSecondInstance::initTestCase()
{
    QString error;
    theDaemon = daemonlink::startDaemon(&error);
    QVERIFY2(theDaemon, qPrintable(error));
    QVERIFY(theFirst.start(theDaemon->port()));
    QVERIFY(theFirst.registerEvents(_EventTypeConfiguration, "10", "0"));
    const QString name = QStringLiteral("vorn-gestures_%1").arg(getuid());
    QVERIFY(theFirst.call("registerprogram", {"program=" + name, "registerasrunning=y", "failifrunning=y",
                                              "signalrunningapps=y", "value=0"})
                .ok);
}

void TestGestureSecondInstance::cleanupTestCase()
{
    HXDisconnectFromVORN();
    theFirst.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestGestureSecondInstance::theSecondInstanceQuits()
{
    const int from = theFirst.records().size();
    QTest::ignoreMessage(QtWarningMsg, "VORN API version: 06.00.465");
    HXStartVORNThreads();
    HXConnectToVORN();
    QTRY_COMPARE_WITH_TIMEOUT(theShell.callsNamed("quitCleanly").size(), 1, kTimeoutMs);
    QCOMPARE(theShell.controller.controllerThread.load(), QThread::currentThread());
    // The first instance is told to open its settings window.
    QVERIFY(theFirst.waitForRecord([](const _PointerEvent& e) { return ProbeClient::isConfiguration(e, _ConfigSignalProgram); },
                                   kTimeoutMs, from)
            >= 0);
    // This one went no further: no devices, no connection work in the main thread.
    QVERIFY(theShell.callsNamed("onVORNConnectionOpened").isEmpty());
}

QTEST_GUILESS_MAIN(TestGestureSecondInstance)
#include "tst_gesturesecondinstance.moc"
