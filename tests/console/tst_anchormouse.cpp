// The anchor mouse against the real daemon: the pointer comes back to where it was sampled
// before a touch once every contact of every device has lifted, and the same callback reloads
// the settings on every configuration record. Sampling is driven by hand (the sample period is
// set far out), the return timer runs with a short delay.

#include "consolefixture.h"

#include "console/mymainwindow.h"

#include <QCursor>
#include <QtTest>

namespace {
// Both handles are registered with the daemon in initTestCase. Handle 0, used for the settings and
// for some configuration records, belongs to neither.
const unsigned char kFirst = 7;
const unsigned char kSecond = 8;
// Must stay above zero, because a stored return time of 0 is replaced by the default of 500 ms.
const int kReturnMs = 50;

// Builds one digitiser record. Device and stylus together tell one contact from another, and a
// contact status without the tip bit is a lift.
_PointerEvent contact(unsigned char device, int stylus, bool touching)
{
    _PointerEvent event = apitest::record(_EventTypeDigitiserEvent, device);
    event.stylus = quint8(stylus);
    event._pe._digitiserEvent.contactStatus = touching ? _DigitiserTip : 0;
    return event;
}

_PointerEvent configuration(unsigned char device, int subKind)
{
    _PointerEvent event = apitest::record(_EventTypeConfiguration, device);
    event._pe._configEvent.subKind = quint16(subKind);
    return event;
}
}

class TestAnchorMouse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void returnsAfterTheLastLift_data();
    void returnsAfterTheLastLift();
    void aNewTouchHoldsTheReturn();
    void aLiftNeverSeenDownChangesNothing();
    void switchedOffWhileAReturnIsPending();
    void aReturnGoesOnlyToASampledPosition();
    void samplingPausesWhileTouching();
    void settingsAndTheirDefaults();
    void configurationRecordsReloadTheSettings();

private:
    // The timers are private to the window, so they are found by object name. Renaming one there
    // makes findChild return null, and the tests dereference the result unchecked.
    QTimer* returnTimer() { return theWindow->findChild<QTimer*>("anchorReturnTimer"); }
    QTimer* sampleTimer() { return theWindow->findChild<QTimer*>("anchorSampleTimer"); }
    // Calls the callback directly rather than through the daemon, so its effect on the timers can
    // be checked as soon as this returns.
    void feed(_PointerEvent record) { theWindow->AnchorMouseCallback(0, record); }
    // Moves the pointer and then runs the sampling slot by hand, so the position just set is the
    // one offered as a sample. Whether it is taken depends on the touch state.
    void sampleAt(int x, int y)
    {
        QCursor::setPos(x, y);
        theWindow->OnAnchorSampleTimer();
    }

    // Declared before the window so that, members being destroyed in reverse order, the fixture
    // outlives it.
    std::unique_ptr<ConsoleFixture> theFixture;
    std::unique_ptr<MyMainWindow> theWindow;
};

void TestAnchorMouse::initTestCase()
{
    theFixture.reset(new ConsoleFixture({kFirst, kSecond}));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
    // One unrotated full HD display. The pointer positions used below all lie inside it, so none
    // is clamped at a screen edge.
    theFixture->displays.list = {ConsoleFixture::display(1, "Main", QRect(0, 0, 1920, 1080), true)};
}

void TestAnchorMouse::init()
{
    // The settings live in the daemon and outlast a test, so they are written again each time:
    // some tests switch the feature off or change the periods.
    QVERIFY(ConsoleFixture::set(0, "anchor_mouse.enabled", "1"));
    // About 16.7 minutes, so the real sample timer does not fire during a test and disturb the
    // positions taken by sampleAt.
    QVERIFY(ConsoleFixture::set(0, "anchor_mouse.sample_time_ms", "1000000"));
    QVERIFY(ConsoleFixture::set(0, "anchor_mouse.return_time_ms", QString::number(kReturnMs)));
    // A new window starts without samples or contacts from the test before, which
    // aReturnGoesOnlyToASampledPosition relies on.
    theWindow.reset(new MyMainWindow);
    theWindow->AnchorMouseSettings();
    QVERIFY(sampleTimer()->isActive());
}

void TestAnchorMouse::cleanup()
{
    theWindow.reset();
}

void TestAnchorMouse::returnsAfterTheLastLift_data()
{
    QTest::addColumn<int>("secondDevice");
    // The second contact has stylus 1 in both rows. Here the contacts are 7/0 and 7/1, in the next
    // row 7/0 and 8/1, so lifts have to be matched across devices as well as within one.
    QTest::newRow("two fingers of one device") << int(kFirst);
    QTest::newRow("contacts of two devices") << int(kSecond);
}

void TestAnchorMouse::returnsAfterTheLastLift()
{
    QFETCH(int, secondDevice);
    sampleAt(100, 100);
    sampleAt(200, 200);
    feed(contact(kFirst, 0, true));
    feed(contact(quint8(secondDevice), 1, true));
    QCursor::setPos(700, 700); // the touches moved it
    feed(contact(kFirst, 0, false));
    // One contact is still down, so the first lift must not start the return.
    QVERIFY(!returnTimer()->isActive());
    feed(contact(quint8(secondDevice), 1, false));
    QVERIFY(returnTimer()->isActive());
    QCOMPARE(returnTimer()->interval(), kReturnMs);
    // The one before the latest sample: that may already be the touch's.
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), QPoint(100, 100), 5000);
    QVERIFY(!returnTimer()->isActive());
}

void TestAnchorMouse::aNewTouchHoldsTheReturn()
{
    sampleAt(100, 100);
    sampleAt(200, 200);
    feed(contact(kFirst, 0, true));
    feed(contact(kFirst, 0, false));
    QVERIFY(returnTimer()->isActive());
    // Touching again within the 50 ms must stop the pending return, or the pointer would jump away
    // under the finger.
    feed(contact(kFirst, 0, true));
    QVERIFY(!returnTimer()->isActive());
    QCursor::setPos(600, 600);
    feed(contact(kFirst, 0, false));
    // The second lift starts the return afresh. No sample was taken between the touches, so the
    // target is still 100,100.
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), QPoint(100, 100), 5000);
}

void TestAnchorMouse::aLiftNeverSeenDownChangesNothing()
{
    // Stylus 3 was never reported down. The lift must neither start a return nor unbalance the
    // record of what is touching.
    feed(contact(kFirst, 3, false));
    QVERIFY(!returnTimer()->isActive());
    // Sampling goes on as before.
    sampleAt(10, 10);
    sampleAt(20, 20);
    // An ordinary touch and lift on the other device shows that the state is still sound: with
    // samples at 10 and 20, the pointer goes back to 10.
    feed(contact(kSecond, 0, true));
    feed(contact(kSecond, 0, false));
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), QPoint(10, 10), 5000);
}

void TestAnchorMouse::switchedOffWhileAReturnIsPending()
{
    sampleAt(100, 100);
    sampleAt(200, 200);
    feed(contact(kFirst, 0, true));
    QCursor::setPos(800, 800);
    feed(contact(kFirst, 0, false));
    // The return timer is already running when the feature is switched off.
    QVERIFY(ConsoleFixture::set(0, "anchor_mouse.enabled", "0"));
    theWindow->AnchorMouseSettings();
    QVERIFY(!sampleTimer()->isActive());
    // Passes whether the reload stops the timer or lets it run out. What counts is the next check,
    // that the pointer was not moved.
    QTRY_VERIFY_WITH_TIMEOUT(!returnTimer()->isActive(), 5000);
    QCOMPARE(QCursor::pos(), QPoint(800, 800));
}

void TestAnchorMouse::aReturnGoesOnlyToASampledPosition()
{
    // Never sampled: the pointer stays where the touch left it.
    QCursor::setPos(800, 800);
    feed(contact(kFirst, 0, true));
    feed(contact(kFirst, 0, false));
    QTRY_VERIFY_WITH_TIMEOUT(!returnTimer()->isActive(), 5000);
    QCOMPARE(QCursor::pos(), QPoint(800, 800));

    // One sample: back to it, not to the origin.
    sampleAt(300, 300);
    // With a single sample there is no earlier one to prefer, so 300,300 itself is the target.
    feed(contact(kFirst, 0, true));
    QCursor::setPos(900, 900);
    feed(contact(kFirst, 0, false));
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), QPoint(300, 300), 5000);
}

void TestAnchorMouse::samplingPausesWhileTouching()
{
    sampleAt(100, 100);
    sampleAt(200, 200);
    feed(contact(kFirst, 0, true));
    sampleAt(900, 900); // while touching: not taken
    feed(contact(kFirst, 0, false));
    // Had one of the two late positions been taken, the sample before the latest would be 200,200;
    // had both, 900,900. Ending at 100,100 shows that neither was.
    sampleAt(950, 950); // while the return is pending: not taken either
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), QPoint(100, 100), 5000);
}

void TestAnchorMouse::settingsAndTheirDefaults()
{
    // Zero is not used as a period: the reload falls back to 100 ms for sampling and 500 ms for
    // the return.
    QVERIFY(ConsoleFixture::set(0, "anchor_mouse.sample_time_ms", "0"));
    QVERIFY(ConsoleFixture::set(0, "anchor_mouse.return_time_ms", "0"));
    theWindow->AnchorMouseSettings();
    QCOMPARE(sampleTimer()->interval(), 100);
    QCOMPARE(returnTimer()->interval(), 500);
    QVERIFY(sampleTimer()->isActive());
    QVERIFY(!sampleTimer()->isSingleShot());
    QVERIFY(returnTimer()->isSingleShot());
    // A new period must reach a timer that is already running and leave it running.
    QVERIFY(ConsoleFixture::set(0, "anchor_mouse.sample_time_ms", "30"));
    theWindow->AnchorMouseSettings();
    QCOMPARE(sampleTimer()->interval(), 30);
    QVERIFY(sampleTimer()->isActive());
}

void TestAnchorMouse::configurationRecordsReloadTheSettings()
{
    // The sample timer is active from init, so finding it stopped after the record proves that the
    // settings were read again.
    QVERIFY(ConsoleFixture::set(0, "anchor_mouse.enabled", "0"));
    // A single route, so the reloaded routing must hold exactly one entry.
    QVERIFY(ConsoleFixture::set(0, "toip.routing", "1;localhost;5"));
    // Any sub-kind, a status message too.
    feed(configuration(0, _ConfigDeviceStatus));
    QVERIFY(!sampleTimer()->isActive());
    QCOMPARE(int(theWindow->toipRouting().routes().size()), 1);
    ConsoleFixture::remove(0, "toip.routing");

    // The rotation copy runs on the first configuration record of each device handle.
    theFixture->displays.list[0].rotation = 180;
    // Ties device 7 to display 1, whose rotation was just set to 180; that is the angle the copy
    // should store for the device.
    QVERIFY(ConsoleFixture::set(kFirst, "monitor_number", "1"));
    QVERIFY(ConsoleFixture::set(kFirst, "private.screen_rotation.angle", "0"));
    feed(configuration(0, _ConfigSettingsChanged));
    QCOMPARE(ConsoleFixture::get(kFirst, "private.screen_rotation.angle"), QString("0")); // seen in the first record
    feed(configuration(kFirst, _ConfigSettingsChanged));
    QCOMPARE(ConsoleFixture::get(kFirst, "private.screen_rotation.angle"), QString("180"));
    // Put back to 0 so that a second copy would show up as 180. The next record for the same
    // handle must leave it alone.
    QVERIFY(ConsoleFixture::set(kFirst, "private.screen_rotation.angle", "0"));
    feed(configuration(kFirst, _ConfigSettingsChanged));
    QCOMPARE(ConsoleFixture::get(kFirst, "private.screen_rotation.angle"), QString("0"));
    ConsoleFixture::remove(kFirst, "monitor_number");
    ConsoleFixture::remove(kFirst, "private.screen_rotation.angle");
}

QTEST_MAIN(TestAnchorMouse)
#include "tst_anchormouse.moc"
