// The road of a touch against the real daemon: a finger injected into a virtual device reaches
// touch source 1000 as a down, moves and an up, the event-posting thread gets its entries, and a
// client registered for gesture records receives the app's records with their bytes.

#include "daemonlink.h"
#include "fakegestureshell.h"
#include "outputfixtures.h"
#include "platformfakes.h"
#include "probeclient.h"

#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/gesturerecord.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/input/vornlink.h"
#include "vorn-gestures/output/eventposting.h"

#include <QtTest>

#include <unistd.h>

using namespace outputfixtures;

namespace {
constexpr int kTimeoutMs = 15000;

// Copies the whole struct, padding included, so comparing two results also compares the bytes that
// no field covers.
QByteArray bytesOf(const _PointerEvent& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

// The predicate for waitForRecord: the probe keeps each record it receives, and one of another
// type or another device must not pass for the answer to the drag.
bool isGestureRecord(const _PointerEvent& record)
{
    return record.type == _EventTypeGesture && record.hDevice == daemonlink::kVirtualDevice;
}
}

// The slots share one daemon and one connection: initTestCase brings them up in order, the test
// injects touches and reads what came back in theEntries and theProbe, and cleanupTestCase takes
// them down.
class TestGestureDriver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aFingerReachesTheTouchSourceAndTheDriver();

private:
    FakeGestureShell theShell;
    FakeDisplayList theDisplays;
    // Holds a pointer to the fake above it, so the fake has to be declared first: members are
    // destroyed in reverse order, and the guard then goes before what it points to.
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
    RecordingSyntheticInput theInput;
    ScopedPlatformFake<SyntheticInput> theInputGuard{&theInput};
    GeneratorLog theGenerators;
    TouchEntryLog theEntries;
    // Stays null until initTestCase has started the daemon, and also when that start fails.
    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theProbe;
};

void TestGestureDriver::initTestCase()
{
    theDisplays.list = {{1, "one", QRect(0, 0, 1920, 1080), QRect(), 0, QSizeF(500, 280), true}};
    QString error;
    theDaemon = daemonlink::startDaemon(&error);
    QVERIFY2(theDaemon, qPrintable(error));
    QVERIFY(theProbe.start(theDaemon->port()));
    QVERIFY(theProbe.call("setsetting", {"name=monitorsetupmetrics", "value=0:0:1079:1919:0:0:1079:1919", "id=0",
                                         "is_device=n", "is_int=n"})
                .ok);
    QVERIFY(theProbe.call("setsetting", {"name=monitor_number", "value=1", "id=7", "is_device=y", "is_int=y"}).ok);
    // The probe registers before the app connects, so it is already listening when the app sends
    // its first gesture record.
    QVERIFY(theProbe.registerEvents(_EventTypeGesture, "10", "0"));
    QVERIFY(initializeEventPosting());

    // QtTest wants the expected message announced before the call that prints it, and fails the
    // test if it never comes.
    QTest::ignoreMessage(QtWarningMsg, "VORN API version: 06.00.465");
    HXStartVORNThreads();
    QVERIFY(HXCheckVORNVersionCompatibility());
    HXConnectToVORN();
    // Connecting finishes some time after the call, so each result is polled for while events go
    // on being handled.
    QTRY_VERIFY_WITH_TIMEOUT(HXIsConnectedToVORN(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(theShell.callsNamed("onVORNConnectionOpened").size(), 1, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(deviceCount() >= 1, kTimeoutMs);
    HXRegisterPointerEvents();
}

// QtTest calls this even when initTestCase gave up half way, hence the check for a daemon that was
// never started.
void TestGestureDriver::cleanupTestCase()
{
    HXDisconnectFromVORN();
    deinitializeEventPosting();
    theProbe.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestGestureDriver::aFingerReachesTheTouchSourceAndTheDriver()
{
    // The registration reaches the daemon after the call: tap until a tap comes back.
    QElapsedTimer timer;
    timer.start();
    while (theEntries.entries().isEmpty() && timer.elapsed() < kTimeoutMs) {
        HXApiInjectTouch(daemonlink::kVirtualDevice, 500, 500, 0, 1);
        HXApiInjectTouch(daemonlink::kVirtualDevice, 500, 500, 0, 0);
        // Paces the retries: each round waits up to 200 ms for an entry before tapping again.
        theEntries.waitForCount(1, 200);
    }
    // The loop also ends when its time is up, so an empty log has to be told apart from success
    // here.
    QVERIFY(!theEntries.entries().isEmpty());
    // The tap's up must have arrived before the log is cleared, or it would show up as the first
    // entry of the drag. The emptiness check comes first because last() needs an element.
    QTRY_VERIFY_WITH_TIMEOUT(!theEntries.entries().isEmpty()
                                 && theEntries.entries().last().touches.first().state == HXStylusUp,
                             kTimeoutMs);
    QCOMPARE(deviceHandleForTouchSource(kFirstDeviceTouchSource, false), daemonlink::kVirtualDevice);
    theEntries.clear();
    // Records of the taps stay in the probe's list; the search for the drag's record starts behind
    // them.
    const int fromRecords = theProbe.records().size();

    // A finger that goes down, drags across the screen and lifts.
    for (int x = 1000; x <= 5000; x += 250)
        QCOMPARE(HXApiInjectTouch(daemonlink::kVirtualDevice, unsigned(x), 2000, 0, 1), 1);
    // The lift repeats the last position. Ahead of it went 17 contacts, from x = 1000 to 5000 in
    // steps of 250.
    QCOMPARE(HXApiInjectTouch(daemonlink::kVirtualDevice, 5000, 2000, 0, 0), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!theEntries.entries().isEmpty()
                                 && theEntries.entries().last().touches.first().state == HXStylusUp,
                             kTimeoutMs);
    const QList<TouchEntry> entries = theEntries.entries();
    // A down, at least one move and an up. The count is not tied to the 18 injected reports, as
    // updates may be merged on the way.
    QVERIFY(entries.size() >= 3);
    QCOMPARE(entries.first().touches.keys(), QList<int>{0});
    QCOMPARE(entries.first().touches.first().state, int(HXStylusDown));
    // Leaves out the first and the last entry; with three entries exactly one is checked.
    for (const TouchEntry& entry : entries.mid(1, entries.size() - 2))
        QCOMPARE(entry.touches.first().state, int(HXStylusMoved));
    QVERIFY(entries.last().touches.first().position.x > entries.first().touches.first().position.x);

    // Every report that named a gesture went back to the driver; the first of them byte for byte
    // as the entry of the same report says.
    int reported = -1;
    // Stops at the first entry that names a gesture; -1 remains if there is none.
    for (int i = 0; i < entries.size() && reported < 0; ++i) {
        if (entries.at(i).type != HXGestureNone)
            reported = i;
    }
    QVERIFY2(reported >= 0, "the drag was not recognised");
    const TouchEntry& first = entries.at(reported);
    // Built from the entry by the app's own makeGestureRecord, so what is tested is that the
    // record comes through the daemon unchanged.
    const QByteArray expected =
        bytesOf(makeGestureRecord(daemonlink::kVirtualDevice, first.type, first.state, first.data));
    const int at = theProbe.waitForRecord(isGestureRecord, kTimeoutMs, fromRecords);
    QVERIFY(at >= 0);
    QCOMPARE(bytesOf(theProbe.records().at(at)), expected);
    QCOMPARE(int(theProbe.records().at(at)._pe._gestureEvent.kind), int(first.type));
}

QTEST_GUILESS_MAIN(TestGestureDriver)
#include "tst_gesturedriver.moc"
