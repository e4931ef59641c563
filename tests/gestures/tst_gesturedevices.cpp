// Devices and subdevices against a driver of the test's making (fakevornapi): digitiser records
// routed on the receiving thread become finger contacts of touch sources with the device's
// pressure range, ignored contacts and one note for a lift never seen down, or pen proximity,
// button and move records of the event-posting queue; devices are placed on their displays and
// named for the pressure calibration.

#include "fakegestureshell.h"
#include "fakedriver.h"
#include "manualplatform.h"
#include "outputfixtures.h"
#include "platformfakes.h"

#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/input/vornlink.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/output/eventpostingqueue.h"

#include <QtTest>

#include <cstring>

using namespace outputfixtures;


namespace {
// The longest a wait may take; the waits end as soon as their condition holds.
constexpr int kTimeoutMs = 5000;
constexpr unsigned char kScreen = 7; // fingers, monitor 1
constexpr unsigned char kTablet = 8; // a pen, monitor 2
// QRect built from two points includes both corners, so this is 1920 x 1080, and the next one is
// 1280 x 1024.
const QRect kMonitor1(QPoint(0, 0), QPoint(1919, 1079));
const QRect kMonitor2(QPoint(1920, 0), QPoint(3199, 1023));

// The defaults describe a finger touching the middle of kScreen without pressure, so a test sets
// only the fields it is about.
struct Record
{
    unsigned char device = kScreen;
    int contact = 0;
    // Tip and in-range together mean a finger that is down; 0 means it has lifted or, for a pen,
    // left.
    quint8 status = _DigitiserTip | _DigitiserInRange;
    // Fractions of the device's width and height, from 0 to 1.
    double x = 0.5, y = 0.5;
    quint32 z = 0;
    quint16 zValid = 0;
    quint8 type = _DigitiserTypeTouch;
    quint8 report = 1;
    quint8 interface = 0;
};

_PointerEvent make(const Record& r)
{
    _PointerEvent record;
    // Zeroed first so that the fields not set below, such as calibrating, hold 0 and do not
    // influence the routing.
    std::memset(&record, 0, sizeof record);
    record.hDevice = r.device;
    record.stylus = quint8(r.contact);
    record.type = _EventTypeDigitiserEvent;
    record.sourceReport = r.report;
    record.sourceInterface = r.interface;
    auto& digitiser = record._pe._digitiserEvent;
    digitiser.contactStatus = r.status;
    // The cast cuts off the fraction: 0.5 becomes 32767 and 0.75 becomes 49151. aPenInControl
    // derives its expected points from these numbers.
    digitiser.x = qint32(r.x * 65535);
    digitiser.y = qint32(r.y * 65535);
    // The screen coordinates use the size of monitor 1 for either device. The pen's expected
    // points on monitor 2 follow from x and y instead.
    digitiser.sx = qint32(r.x * 1919);
    digitiser.sy = qint32(r.y * 1079);
    digitiser.z = r.z;
    digitiser.zValid = r.zValid;
    digitiser.digitiserType = r.type;
    return record;
}

// Enters where the driver would, through the pointer callback. The record is handled later on the
// receiving thread, so call flush() or wait for entries before looking at results.
void route(const Record& r)
{
    _PointerEvent record = make(r);
    HXPointerEventCallback(0, &record);
}

// Another interface number makes a second pen on the same tablet, which aLockedPenSendsNothing
// needs.
Record pen(quint8 status, double x = 0.5, double y = 0.5, quint8 interface = 0)
{
    Record r;
    r.device = kTablet;
    r.status = status;
    r.x = x;
    r.y = y;
    r.type = _DigitiserTypePen;
    r.interface = interface;
    return r;
}

// Everything routed so far has been handled, and what it queued has been posted.
void flush()
{
    // The empty call waits its turn behind the work already queued to the receiving thread and
    // returns once it has run. It must come first: the posting queues could look empty while
    // records are still unhandled. Calling this from the receiving thread would deadlock.
    QMetaObject::invokeMethod(vornReceivingWorker(), [] {}, Qt::BlockingQueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(queuedMouseEvents().isEmpty() && queuedTouchEventCount() == 0, kTimeoutMs);
}

// The posted records as texts: "prox in", "prox out", "down x y", "drag x y", "up", "move x y",
// "right down", "right up".
QStringList postsOf(RecordingSyntheticInput& input)
{
    QStringList posts;
    for (const SyntheticEvent& event : input.posted()) {
        // Proximity is posted as a HID event and the pointer events as Quartz events; other kinds
        // are left out of the list.
        if (event.kind == SyntheticEvent::Hid && event.hid.type == HidSystemEvent::TabletProximity) {
            posts << (event.hid.data.enterProximity ? "prox in" : "prox out");
            continue;
        }
        if (event.kind != SyntheticEvent::Quartz)
            continue;
        const QPoint at = event.quartz.location.toPoint();
        const QString where = QStringLiteral(" %1 %2").arg(at.x()).arg(at.y());
        switch (event.quartz.type) {
        case QuartzEvent::LeftMouseDown: posts << "down" + where; break;
        case QuartzEvent::LeftMouseDragged: posts << "drag" + where; break;
        case QuartzEvent::LeftMouseUp: posts << "up"; break;
        case QuartzEvent::MouseMoved: posts << "move" + where; break;
        case QuartzEvent::RightMouseDown: posts << "right down"; break;
        case QuartzEvent::RightMouseUp: posts << "right up"; break;
        // An unexpected type appears as its number, so it breaks the comparison instead of
        // vanishing.
        default: posts << QString::number(event.quartz.type); break;
        }
    }
    return posts;
}
}

// One connection serves all tests. Driver settings and the device table outlive a test, so a test
// that changes them has to put them back; init() clears only contacts, entries and posts.
class TestGestureDevices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void pressureFromTheDeviceRange_data();
    void pressureFromTheDeviceRange();
    void ignoredContacts();
    void aLiftNeverSeenDownIsNotedOnce();
    void reportsAndKindsMakeTheirOwnSubdevices();
    void aPenInControl();
    void aLockedPenSendsNothing();
    void aPenSilentFor100msLeaves();
    void recordsThatAreNotRouted();
    void placementOnTheDisplays_data();
    void placementOnTheDisplays();
    void pressureDevicesByName();
    void deviceQueries();

private:
    void refreshWith(unsigned char device, const QMap<QString, QString>& settings);

    FakeGestureShell theShell;
    // The fakes stand before the guards that point to them, because members are destroyed in
    // reverse order and a guard must go first.
    FakeDisplayList theDisplays;
    ScopedPlatformFake<DisplayList> theDisplayGuard{&theDisplays};
    RecordingSyntheticInput theInput;
    ScopedPlatformFake<SyntheticInput> theInputGuard{&theInput};
    NullDeviceHidEventPoster theHid;
    ScopedPlatformFake<HidEventPoster> theHidGuard{&theHid};
    GeneratorLog theGenerators;
    TouchEntryLog theEntries;
};

void TestGestureDevices::initTestCase()
{
    theDisplays.list = {{1, "one", QRect(0, 0, 1920, 1080), QRect(), 0, QSizeF(500, 280), true},
                        {2, "two", QRect(1920, 0, 1280, 1024), QRect(), 0, QSizeF(340, 270), false}};
    // Set before the driver connects, so that sources made for its devices already get the manual
    // platform.
    setTouchSourcePlatformFactory([] { return new ManualPlatform; });
    fakedriver::driver().reset();
    // The first list holds the devices the driver knows, the second those that are connected.
    fakedriver::setDevices({kScreen, kTablet}, {kScreen, kTablet});
    fakedriver::driver().setMaxZ(kScreen, 1000);
    // Groups of four numbers, read as left, top, bottom, right. Monitor 0 is the second group and
    // monitor 1 the third: 1920:0:1023:3199 is kMonitor2.
    fakedriver::setSetting(0, "monitorsetupmetrics", "0:0:1079:1919:0:0:1079:1919:1920:0:1023:3199");
    // This setting counts from 1, while displayPropertiesForMonitor counts from 0: "2" for the
    // tablet is index 1 there.
    fakedriver::setSetting(kScreen, "monitor_number", "1");
    fakedriver::setSetting(kTablet, "monitor_number", "2");
    fakedriver::setSetting(kScreen, "device_name", "Screen");
    QVERIFY(initializeEventPosting());
    HXStartVORNThreads();
    // No driver process runs, so the test itself delivers the message that says the driver is
    // connected. The wait below ends when both devices are in the table.
    _PointerEvent connected;
    std::memset(&connected, 0, sizeof connected);
    connected.type = _EventTypeConfiguration;
    connected._pe._configEvent.subKind = _ConfigDriverConnected;
    HXConfigurationEventCallback(0, &connected);
    QTRY_VERIFY_WITH_TIMEOUT(HXIsConnectedToVORN() && deviceCount() == 2, kTimeoutMs);
}

void TestGestureDevices::cleanupTestCase()
{
    HXDisconnectFromVORN();
    deinitializeEventPosting();
    setTouchSourcePlatformFactory(nullptr);
}

// The first flush finishes the records of the previous test, the release then lifts what that test
// left down, and the second flush lets the results of those lifts arrive. Only then can the logs
// be cleared without old entries turning up later.
void TestGestureDevices::init()
{
    flush();
    releaseAllTouchSources();
    flush();
    theEntries.clear();
    theInput.clearPosted();
}

// Writes all four settings: those missing from the map become null strings, so an empty map resets
// the device. The driver's values take effect only through the update at the end.
void TestGestureDevices::refreshWith(unsigned char device, const QMap<QString, QString>& settings)
{
    for (const char* name : {"minpressure", "maxpressure", "ignore.stylus", "interlock_release_time"})
        fakedriver::setSetting(device, name, settings.value(name));
    updateDeviceInformation();
}

void TestGestureDevices::pressureFromTheDeviceRange_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<int>("driverMaximum");
    QTest::addColumn<quint32>("z");
    QTest::addColumn<int>("zValid");
    QTest::addColumn<double>("pressure");
    // (500 - 100) / (900 - 100) = 0.5.
    QTest::newRow("100..900, 500") << "100" << "900" << 1000 << 500u << 1 << 0.5;
    // 50 lies under the minimum and is held at 0.
    QTest::newRow("100..900, 50") << "100" << "900" << 1000 << 50u << 1 << 0.0;
    // A value far over the maximum is held at 1.
    QTest::newRow("100..900, all ones") << "100" << "900" << 1000 << 0xFFFFFFFFu << 1 << 1.0;
    // With zValid 0 the z value does not count, and -1 stands for no pressure.
    QTest::newRow("a record without pressure") << "100" << "900" << 1000 << 0xFFFFFFFFu << 0 << -1.0;
    // Without settings the range is 0 to the driver's maximum: 500 / 1000 = 0.5.
    QTest::newRow("the driver's maximum") << "" << "" << 1000 << 500u << 1 << 0.5;
    // A minimum counts only together with a maximum. 100 / 1000 gives 0.1; had the 200 been used,
    // the result would be 0.
    QTest::newRow("no maximum: no minimum") << "200" << "" << 1000 << 100u << 1 << 0.1;
    QTest::newRow("no pressure at all") << "" << "" << 0 << 500u << 1 << -1.0;
}

void TestGestureDevices::pressureFromTheDeviceRange()
{
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(int, driverMaximum);
    QFETCH(quint32, z);
    QFETCH(int, zValid);
    QFETCH(double, pressure);
    // Set ahead of refreshWith, whose update reads the device's range anew.
    fakedriver::driver().setMaxZ(kScreen, driverMaximum);
    refreshWith(kScreen, {{"minpressure", minimum}, {"maxpressure", maximum}});
    // A pressure of -1 has two causes. In the row with zValid 0 only the record lacks pressure and
    // the device still supports it; in the last row no device does.
    QCOMPARE(anyDeviceSupportsPressure(), pressure >= 0 || zValid == 0);
    Record down;
    down.z = z;
    down.zValid = quint16(zValid);
    route(down);
    Record up = down;
    up.status = 0;
    route(up);
    // One entry for the touch and one for the lift. The lift also keeps the contact from staying
    // down.
    QVERIFY(theEntries.waitForCount(2));
    QCOMPARE(theEntries.entries().first().touches[0].pressure, pressure);
    QCOMPARE(theEntries.entries().first().touches[0].state, int(HXStylusDown));
}

void TestGestureDevices::ignoredContacts()
{
    MessageLog log;
    // Contacts 1 and 3 are to be ignored, and "x" is not a number and earns a warning without
    // spoiling the rest of the list.
    refreshWith(kScreen, {{"ignore.stylus", "1,x,,3"}});
    QCOMPARE(log.count("Warning: ignore.stylus has invalid stylus index: \"x\""), 1);
    for (int contact : {1, 2, 3}) {
        Record down;
        down.contact = contact;
        route(down);
    }
    for (int contact : {1, 2, 3}) {
        Record up;
        up.contact = contact;
        up.status = 0;
        route(up);
    }
    flush();
    // Of six records only the touch and the lift of contact 2 come through.
    QCOMPARE(theEntries.entries().size(), 2);
    for (const TouchEntry& entry : theEntries.entries())
        QCOMPARE(entry.touches.keys(), QList<int>{2});
    // Contact 1 sent two records but is noted once.
    QCOMPARE(log.count("Ignoring stylus id 1"), 1);
    // The setting would otherwise go on dropping contacts 1 and 3 in later tests.
    refreshWith(kScreen, {});
}

void TestGestureDevices::aLiftNeverSeenDownIsNotedOnce()
{
    MessageLog log;
    Record lift;
    lift.contact = 2;
    lift.status = 0;
    lift.report = 9; // a subdevice of its own, not warned before
    route(lift);
    route(lift);
    flush();
    // Two lifts were routed, and the second adds no further note.
    QCOMPARE(log.count("indicating a touch is released before receiving an event indicating the touch is down"), 1);
    QVERIFY(theEntries.entries().isEmpty());
}

void TestGestureDevices::reportsAndKindsMakeTheirOwnSubdevices()
{
    MessageLog log;
    Record first;
    first.report = 21;
    Record second = first;
    second.report = 22;
    route(first);
    route(second); // the same contact number on another report: another source, locked now
    Record penOnTheSameReport = pen(_DigitiserInRange);
    penOnTheSameReport.device = kScreen;
    penOnTheSameReport.report = 21;
    route(penOnTheSameReport);
    flush();
    // Three subdevices: fingers on report 21, fingers on report 22, and the pen on report 21. The
    // kind of contact separates the first from the last.
    QCOMPARE(log.count("New combination of device, report, interface, and tablet; initializing"), 3);
    // The pen took control from the first source, which was lifted; the second was locked all along.
    QCOMPARE(theEntries.entries().size(), 2);
    // Lifts both fingers and then takes the pen away, so nothing stays in control for the next
    // test.
    for (Record* r : {&first, &second}) {
        r->status = 0;
        route(*r);
    }
    route(pen(0));
    flush();
}

// Follows one pen through its whole visit: hover, touch, move, barrel press and release, lift,
// leave. It is the only pen, so it gets control at the first record.
void TestGestureDevices::aPenInControl()
{
    route(pen(_DigitiserInRange, 0.5, 0.5));
    route(pen(_DigitiserInRange | _DigitiserTip, 0.5, 0.5));
    route(pen(_DigitiserInRange | _DigitiserTip, 0.75, 0.5));
    route(pen(_DigitiserInRange | _DigitiserTip | _DigitiserBarrel, 0.75, 0.5));
    route(pen(_DigitiserInRange | _DigitiserTip, 0.75, 0.5));
    route(pen(_DigitiserInRange, 0.75, 0.5));
    route(pen(0, 0.75, 0.5));
    flush();
    // Monitor 2 is 1280 x 1024 from x 1920.
    const int x1 = 1920 + int(1279 * (32767 / 65535.0));
    // 1279 * 49151 / 65535 is 959.2, cut to 959, so x2 is 2879. In the same way x1 is 1920 + 639 =
    // 2559 and y is 511.
    const int x2 = 1920 + int(1279 * (49151 / 65535.0));
    const int y = int(1023 * (32767 / 65535.0));
    const QString at1 = QStringLiteral(" %1 %2").arg(x1).arg(y);
    const QString at2 = QStringLiteral(" %1 %2").arg(x2).arg(y);
    // A barrel change posts the right button first and then the drag of the same record. A record
    // with the tip down gives a drag even where the pen has not moved, hence the repeated points.
    QCOMPARE(postsOf(theInput), (QStringList{"prox in", "move" + at1, "down" + at1, "drag" + at2, "right down",
                                             "drag" + at2, "right up", "drag" + at2, "up", "prox out"}));
    // The proximity left as an eraser, at the last position.
    const QList<HidSystemEvent> proximity = theInput.hidEvents();
    QCOMPARE(proximity.last().data.pointerType, quint8(3));
}

void TestGestureDevices::aLockedPenSendsNothing()
{
    route(pen(_DigitiserInRange, 0.5, 0.5, 0)); // the pen on interface 0 takes control
    flush();
    // Drops the "prox in" and the move of the first pen, so that the comparison below sees only
    // what the locked pen causes.
    theInput.clearPosted();
    // The pen on interface 1 is locked: no proximity, and its barrel does nothing either way.
    route(pen(_DigitiserInRange, 0.2, 0.2, 1));
    route(pen(_DigitiserInRange | _DigitiserBarrel, 0.2, 0.2, 1));
    route(pen(_DigitiserInRange, 0.2, 0.2, 1));
    route(pen(0, 0.2, 0.2, 1)); // leaving only unlocks
    flush();
    // Keep the steps up to here quick: a pen silent for 100 ms is sent out, and the first pen's
    // "prox out" would then land in this list.
    QCOMPARE(postsOf(theInput), QStringList());
    route(pen(0, 0.5, 0.5, 0));
    flush();
    // The first pen kept control throughout, so its own leaving is what ends the proximity.
    QCOMPARE(postsOf(theInput), QStringList{"prox out"});
}

void TestGestureDevices::aPenSilentFor100msLeaves()
{
    QElapsedTimer timer;
    timer.start();
    route(pen(_DigitiserInRange, 0.1, 0.1));
    // The three posts are "prox in", the move, and the "prox out" that comes without any further
    // record.
    QTRY_COMPARE_WITH_TIMEOUT(postsOf(theInput).size(), 3, kTimeoutMs);
    QCOMPARE(postsOf(theInput).first(), QString("prox in"));
    QCOMPARE(postsOf(theInput).last(), QString("prox out"));
    // The timer started before the record was routed, so it covers the whole silence. The limit is
    // 95 and not 100 to leave room for timer tolerance.
    QVERIFY(timer.elapsed() >= 95);
}

void TestGestureDevices::recordsThatAreNotRouted()
{
    MessageLog log;
    Record unknown;
    // A handle that was never given to setDevices.
    unknown.device = 42;
    route(unknown);
    Record calibrating;
    // Built by hand, because Record has no field for the calibrating flag.
    _PointerEvent held = make(calibrating);
    held.calibrating = 1;
    HXPointerEventCallback(0, &held);
    // A pen record for contact 1 is no pen.
    Record second = pen(_DigitiserInRange);
    second.contact = 1;
    route(second);
    flush();
    QCOMPARE(log.count("Ignoring event for uninitialized device: 42"), 1);
    QVERIFY(theEntries.entries().isEmpty());
    QVERIFY(postsOf(theInput).isEmpty());
}

void TestGestureDevices::placementOnTheDisplays_data()
{
    QTest::addColumn<QString>("metrics");
    QTest::addColumn<int>("monitor");
    QTest::addColumn<bool>("onlineDisplays");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("screen");
    QTest::addColumn<double>("width");
    // The same layout that initTestCase sets.
    const QString both = "0:0:1079:1919:0:0:1079:1919:1920:0:1023:3199";
    QTest::newRow("by the layout") << both << 1 << false << kMonitor2 << 1 << 340.0;
    // The rectangle comes from the layout even though no display matches it; index and size then
    // fall back to the first display, 500 wide.
    QTest::newRow("a layout no screen has") << "0:0:0:0:5:5:50:50" << 0 << false << QRect(QPoint(5, 5), QPoint(50, 50))
                                            << 0 << 500.0;
    // Without a layout the shell's online displays decide, and entry 1 is 120 wide.
    QTest::newRow("by the display order") << "" << 1 << true << QRect(100, 100, 640, 480) << 1 << 120.0;
    // With neither layout nor online displays, entry 1 of the display list is used.
    QTest::newRow("by the display index") << "" << 1 << false << QRect(1920, 0, 1280, 1024) << 1 << 340.0;
    // An index past the end falls back to the first display.
    QTest::newRow("past the displays") << "" << 5 << false << QRect(0, 0, 1920, 1080) << 0 << 500.0;
    // A negative index is treated as monitor 0.
    QTest::newRow("a negative index") << both << -1 << false << kMonitor1 << 0 << 500.0;
}

void TestGestureDevices::placementOnTheDisplays()
{
    QFETCH(QString, metrics);
    QFETCH(int, monitor);
    QFETCH(bool, onlineDisplays);
    QFETCH(QRect, rect);
    QFETCH(int, screen);
    QFETCH(double, width);
    const QString saved = fakedriver::driver().setting(0, "monitorsetupmetrics");
    fakedriver::setSetting(0, "monitorsetupmetrics", metrics.isEmpty() ? QString() : metrics);
    if (onlineDisplays)
        theShell.desktop.onlineDisplays = {{QRect(0, 0, 10, 10), QSizeF(1, 1)}, {QRect(100, 100, 640, 480), QSizeF(120, 90)}};
    QRect placed;
    // Starts at a value no row expects, so an index left unset fails the comparison.
    int index = -1;
    double size[2] = {0, 0};
    displayPropertiesForMonitor(placed, index, size, monitor);
    // The shared state is put back before the comparisons, because a failing QCOMPARE returns at
    // once and would leave it changed for later tests.
    theShell.desktop.onlineDisplays.clear();
    fakedriver::setSetting(0, "monitorsetupmetrics", saved);
    QCOMPARE(placed, rect);
    QCOMPARE(index, screen);
    QCOMPARE(size[0], width);
}

void TestGestureDevices::pressureDevicesByName()
{
    // Handles 9 to 11 are known to the driver but not connected. Being named for calibration does
    // not depend on a connection.
    fakedriver::setDevices({kScreen, kTablet, 9, 10, 11}, {kScreen, kTablet});
    for (unsigned char handle : {kScreen, kTablet, (unsigned char)9, (unsigned char)10})
        fakedriver::setSetting(handle, "maxpressure", "500");
    for (unsigned char handle : {kScreen, kTablet, (unsigned char)9})
        fakedriver::setSetting(handle, "device_name", "Screen");
    fakedriver::setSetting(10, "device_name", QString());
    // Has a name but no maximum pressure, and so is missing from the map.
    fakedriver::setSetting(11, "device_name", "No pressure");
    updateDeviceInformation();
    const QMap<QString, unsigned char> names = deviceNameMap();
    // Equal names are told apart by a number from the second device on, and a device without a
    // name becomes "Unknown device". The keys come sorted, as QMap keeps them.
    QCOMPARE(names.keys(), (QStringList{"Screen", "Screen (2)", "Screen (3)", "Unknown device"}));
    QCOMPARE(names.value("Unknown device"), (unsigned char)10);
    fakedriver::setDevices({kScreen, kTablet}, {kScreen, kTablet});
    for (unsigned char handle : {kScreen, kTablet})
        fakedriver::setSetting(handle, "maxpressure", QString());
    fakedriver::setSetting(kTablet, "device_name", QString());
    updateDeviceInformation();
}

void TestGestureDevices::deviceQueries()
{
    updateDeviceInformation();
    QVERIFY(!devicesNeedDisplayUpdate());
    // Changed only in the driver: without an update the device table still holds monitor 1, and
    // this difference is what the query reports.
    fakedriver::setSetting(kScreen, "monitor_number", "2");
    QVERIFY(devicesNeedDisplayUpdate());
    fakedriver::setSetting(kScreen, "monitor_number", "1");
    QVERIFY(!devicesNeedDisplayUpdate());

    setDeviceMaxPressure(kScreen, 700);
    // The new maximum is written through to the driver's setting, as text.
    QCOMPARE(fakedriver::driver().setting(kScreen, "maxpressure"), QString("700"));
    QTest::ignoreMessage(QtWarningMsg, "Warning: tried to set max pressure on nonexistent device");
    // No device has handle 99. The call must only warn, as must the calibration signal below.
    setDeviceMaxPressure(99, 700);
    QTest::ignoreMessage(QtWarningMsg, "Ignoring calibration signal for uninitialized device");
    handleDeviceCalibrationSignal(99);
    fakedriver::setSetting(kScreen, "maxpressure", QString());
    updateDeviceInformation();

    // A device the driver reports disconnected is kept, and counted no longer.
    const int devices = deviceCount();
    // The counts are compared with these earlier ones and not with fixed numbers, because handles
    // from pressureDevicesByName can still be in the table.
    const int connected = connectedDeviceCount();
    fakedriver::setDevices({kScreen, kTablet}, {kScreen});
    updateDeviceInformation();
    QCOMPARE(connectedDeviceCount(), connected - 1);
    QCOMPARE(deviceCount(), devices);
    // Connects the tablet again, so the device table ends as it was.
    fakedriver::setDevices({kScreen, kTablet}, {kScreen, kTablet});
    updateDeviceInformation();
}

QTEST_GUILESS_MAIN(TestGestureDevices)
#include "tst_gesturedevices.moc"
