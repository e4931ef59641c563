// The calibration tool's driver event callback against the real daemon's settings: which
// devices' records count and re-arm the dialog time-out, when a held touch becomes a sample,
// the time-out's setting, touch routing and the digitiser lift.

#include "calibratefixture.h"

#include "calibrate/callback.h"

#include "vornapi.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QtTest>

using namespace calibratetest;
using calibrate::Callback;

namespace {
// A coarse timer may fire up to 5 % early.
qint64 HoldTimeLowerBound()
{
    // Works out at 90 ms for the usual hold time of 100 ms and at 360 ms for 400 ms, which leaves
    // more slack than the timer's 5 %. It reads theSampleMs at the moment of the call, so a test
    // has to set its hold time before it asks for the bound.
    return Callback::theSampleMs * 9 / 10;
}

// A dialog as the callback binds its time-out to one.
class TimedDialog : public QDialog
{
    Q_OBJECT
public:
    int timeouts = 0;
public slots:
    // Nothing in this file connects this slot or calls it: timeoutSetting counts on
    // Callback::Setup to lead the timer's expiry here, so its name and signature have to stay what
    // the callback expects.
    void OnTimeout() { ++timeouts; }
};
}

// Each test feeds records through a RecordFeeder and reads what the callback made of them from a
// CallbackSignals. The two are not in step, so a test first waits for a signal that must come and
// then compares whole lists; an unwanted extra signal shows up as an extra entry.
class TestCalibrateCallback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void deviceFilter_data();
    void deviceFilter();
    void earlyLiftGivesNoSample();
    void heldTouchGivesOneSampleAfterTheHoldTime();
    void secondTouchdownRestartsTheHoldTime();
    void calibratedSamples();
    void timeoutSetting_data();
    void timeoutSetting();
    void routingListensToVirtualDevicesOnly();
    void digitiserRecordsWithoutTipLiftAgain();

private:
    // One daemon serves every test, so a setting written by one is still there for the next unless
    // init() puts it back.
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestCalibrateCallback::initTestCase()
{
    theDaemon = StartDaemon();
    QVERIFY(theDaemon);
}

void TestCalibrateCallback::init()
{
    // Static and changed by several tests, so it is put back before each test function and each
    // data row.
    Callback::theSampleMs = 100;
    // Left over from the routing test, this setting would keep devices that are not virtual from
    // being heard in the tests that follow.
    Remove(0, QStringLiteral("toip.routing"));
    // With "0" no time-out is armed, so none can expire in a test that holds a touch or waits;
    // timeoutSetting writes its own value after this.
    Set(0, QStringLiteral("calibration_timeout"), QStringLiteral("0"));
}

void TestCalibrateCallback::cleanupTestCase()
{
    HXApiClose();
    // The pointer is null when initTestCase failed, and Qt Test calls this function even then.
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

// A dialogDevice of 0 stands for a dialog that takes every device.
void TestCalibrateCallback::deviceFilter_data()
{
    QTest::addColumn<int>("dialogDevice");
    QTest::addColumn<int>("recordDevice");
    QTest::addColumn<bool>("passes");
    QTest::newRow("every device: any one") << 0 << int(kSecond) << true;
    QTest::newRow("one device: that one") << int(kFirst) << int(kFirst) << true;
    QTest::newRow("one device: another one") << int(kFirst) << int(kSecond) << false;
}

// A record that passes re-arms the time-out; one that does not passes no signal at all. The
// dialog's device then touches, so that everything fed before has been handled.
void TestCalibrateCallback::deviceFilter()
{
    QFETCH(int, dialogDevice);
    QFETCH(int, recordDevice);
    QFETCH(bool, passes);
    Callback callback;
    TimedDialog dialog;
    Callback::Setup(&dialog, static_cast<unsigned char>(dialogDevice));
    // Created after Setup, so a re-arm made while the dialog is being bound would not be counted
    // among the resets.
    CallbackSignals seen;
    RecordFeeder feeder;
    // Device 0 cannot touch, so kFirst stands in when the dialog takes every device. In the first
    // row kSecond and then kFirst are expected, with two resets; in the last row kSecond is
    // dropped, which leaves kFirst and one reset.
    const unsigned char fence = static_cast<unsigned char>(dialogDevice ? dialogDevice : int(kFirst));
    feeder.feed(Physical(static_cast<unsigned char>(recordDevice), true));
    feeder.feed(Physical(fence, true));
    QVERIFY(WaitFor([&] { return seen.touchdowns.contains(fence); }));
    const QList<int> expected = passes ? QList<int>{recordDevice, fence} : QList<int>{fence};
    QCOMPARE(seen.touchdowns, expected);
    QCOMPARE(seen.resets, expected.size());
}

void TestCalibrateCallback::earlyLiftGivesNoSample()
{
    Callback callback;
    CallbackSignals seen;
    RecordFeeder feeder;
    // Long enough that the lift, fed right after, always comes first.
    Callback::theSampleMs = 5000;
    QVERIFY(Tap(feeder, kFirst, QPoint(10, 20)));
    QCOMPARE(seen.touchdowns, QList<int>{kFirst});
    QCOMPARE(seen.liftoffs, QList<int>{kFirst});
    // Back to the short hold time, so that the held touch below can give its sample. The list is
    // compared whole: had the tap at (10, 20) left a sample behind, there would be two entries.
    Callback::theSampleMs = 100;
    QVERIFY(HoldTouch(feeder, kFirst, QPoint(30, 40)));
    QCOMPARE(seen.samples, QList<QPoint>{QPoint(30, 40)});
}

void TestCalibrateCallback::heldTouchGivesOneSampleAfterTheHoldTime()
{
    Callback callback;
    CallbackSignals seen;
    RecordFeeder feeder;
    QElapsedTimer held;
    // Started before the records are fed, so the time they take to arrive is included. That can
    // only lengthen the measured time, which is why just a lower bound is checked.
    held.start();
    // The position goes ahead of the touchdown, so the callback already has a point for the sample
    // when the hold time ends.
    feeder.feed(Position(kFirst, QPoint(100, 200)));
    feeder.feed(Physical(kFirst, true));
    QVERIFY(WaitFor([&] { return !seen.samples.isEmpty(); }));
    QVERIFY(held.elapsed() >= HoldTimeLowerBound());
    // Still held: no second sample follows.
    QTest::qWait(3 * Callback::theSampleMs);
    // A new position during the same touch and then the lift: neither may add a sample, so the
    // final list still holds just (100, 200).
    feeder.feed(Position(kFirst, QPoint(101, 201)));
    feeder.feed(Physical(kFirst, false));
    QVERIFY(WaitFor([&] { return !seen.liftoffs.isEmpty(); }));
    QCOMPARE(seen.samples, QList<QPoint>{QPoint(100, 200)});
}

void TestCalibrateCallback::secondTouchdownRestartsTheHoldTime()
{
    Callback::theSampleMs = 400;
    Callback callback;
    CallbackSignals seen;
    RecordFeeder feeder;
    feeder.feed(Physical(kFirst, true));
    QVERIFY(WaitFor([&] { return seen.touchdowns.size() == 1; }));
    // Half the hold time, 200 ms, passes before the second touchdown. Had the first touchdown's
    // timer kept running, the sample would come some 200 ms after the second one, well under the
    // bound of 360 ms.
    QTest::qWait(Callback::theSampleMs / 2);
    QElapsedTimer second;
    second.start();
    feeder.feed(Physical(kFirst, true));
    QVERIFY(WaitFor([&] { return !seen.samples.isEmpty(); }));
    QVERIFY(second.elapsed() >= HoldTimeLowerBound());
    QCOMPARE(seen.samples.size(), 1);
}

// The sample's two coordinates come from one position record, raw or calibrated as asked.
void TestCalibrateCallback::calibratedSamples()
{
    Callback callback;
    RecordFeeder feeder;
    // Given before UseCalibrated and before the signals are watched, so this touch leaves an older
    // raw and calibrated pair behind. The sample compared below must come from the second touch
    // and not from this one.
    QVERIFY(HoldTouch(feeder, kFirst, QPoint(1, 2), QPoint(30000, 40000)));
    Callback::UseCalibrated();
    CallbackSignals seen;
    QVERIFY(HoldTouch(feeder, kFirst, QPoint(3, 4), QPoint(50000, 60000)));
    QCOMPARE(seen.samples, QList<QPoint>{QPoint(50000, 60000)});
    QCOMPARE(Callback::LastCalibrated(), QPoint(50000, 60000));
}

void TestCalibrateCallback::timeoutSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("intervalMs"); // 0: not armed
    // The empty value makes the test remove the setting, so this row covers the default and not a
    // setting that holds an empty text.
    QTest::newRow("empty: ten seconds") << QString() << 10000;
    QTest::newRow("seconds") << QStringLiteral("1") << 1000;
    QTest::newRow("0: none") << QStringLiteral("0") << 0;
    QTest::newRow("not a number: none") << QStringLiteral("soon") << 0;
}

void TestCalibrateCallback::timeoutSetting()
{
    QFETCH(QString, value);
    QFETCH(int, intervalMs);
    // The setting is in place before both the callback and Setup, so it does not matter which of
    // the two reads it.
    if (value.isEmpty())
        Remove(0, QStringLiteral("calibration_timeout"));
    else
        Set(0, QStringLiteral("calibration_timeout"), value);
    Callback callback;
    TimedDialog dialog;
    Callback::Setup(&dialog, 0);
    QCOMPARE(callback.Timeout().isActive(), intervalMs != 0);
    if (intervalMs == 0)
        return;
    QCOMPARE(callback.Timeout().interval(), intervalMs);
    // Of the armed rows, the one with 1000 ms is run until the dialog hears the expiry; the
    // ten-second row ends with the check of the interval.
    if (intervalMs <= 1000)
        QVERIFY(WaitFor([&] { return dialog.timeouts == 1; }));
}

// With routing on, a device that is not virtual (virtual_device reads 0) is not listened to.
void TestCalibrateCallback::routingListensToVirtualDevicesOnly()
{
    // Set before the callback is made; init() removes it again ahead of the next test.
    Set(0, QStringLiteral("toip.routing"), QStringLiteral("192.0.2.1"));
    // The test's own precondition: if this device were virtual, its touch would rightly be heard
    // and the comparison at the end would mean nothing.
    QCOMPARE(Get(kUnplugged, QStringLiteral("virtual_device")), QStringLiteral("0"));
    Callback callback;
    CallbackSignals seen;
    RecordFeeder feeder;
    // Fed ahead of kFirst, so by the time kFirst's touchdown is seen this record has had its turn,
    // and it would stand first in the list if it were listened to.
    feeder.feed(Physical(kUnplugged, true));
    feeder.feed(Physical(kFirst, true));
    QVERIFY(WaitFor([&] { return seen.touchdowns.contains(kFirst); }));
    QCOMPARE(seen.touchdowns, QList<int>{kFirst});
}

void TestCalibrateCallback::digitiserRecordsWithoutTipLiftAgain()
{
    Callback callback;
    CallbackSignals seen;
    RecordFeeder feeder;
    feeder.feed(Digitiser(kFirst, false)); // not touching yet: nothing
    feeder.feed(Physical(kFirst, true));
    feeder.feed(Digitiser(kFirst, true));
    // This record and its repeat give one lift each, so a digitiser lift does not end the touch as
    // the callback tracks it.
    feeder.feed(Digitiser(kFirst, false));
    feeder.feed(Digitiser(kFirst, false));
    QVERIFY(WaitFor([&] { return seen.liftoffs.size() == 2; }));
    // The physical lift is the third and ends the touch: the digitiser record after it gives
    // nothing, just like the one before the touchdown. The touch of kSecond then shows that both
    // have been handled.
    feeder.feed(Physical(kFirst, false));
    feeder.feed(Digitiser(kFirst, false));
    feeder.feed(Physical(kSecond, true));
    QVERIFY(WaitFor([&] { return seen.touchdowns.contains(kSecond); }));
    QCOMPARE(seen.liftoffs, (QList<int>{kFirst, kFirst, kFirst}));
}

QTEST_MAIN(TestCalibrateCallback)
#include "tst_calibratecallback.moc"
