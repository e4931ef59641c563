// The TUIO app's core against a driver of the test's making (fakevornapi): contact numbers, the
// version gate, the connection's events and the single instance, the mouse-emulation rule and
// activation with its server starts and stops, and the disconnect.

#include "fakevornapi.h"
#include "outputcapture.h"
#include "testcontroller.h"
#include "tuioplatformfakes.h"
#include "tuioreceiver.h"

#include "vorn-tuio/driverlink.h"
#include "vorn-tuio/eventtapthreads.h"
#include "vorn-tuio/mouseemulation.h"
#include "vorn-tuio/touchrouting.h"
#include "vorn-tuio/tuiocore.h"
#include "vorn-tuio/tuioprefs.h"
#include "vorn-tuio/framethread.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

#include <cstring>
#include <unistd.h>

using fakeapi::FakeDriver;
using namespace tuiotest;
using namespace vorntuio;

namespace {
// Drives the core through a fake in-process driver and checks what it sends, shows and calls. Each
// test builds its own CoreFixture, sets devices, settings and processes on the fakes, and only
// then calls the core. Events and records delivered through FakeDriver are handled on the driver
// thread, so tests wait for their effect or call settle(); direct calls to the routing or the
// mouse emulation can be checked at once. Results are read back from the controller's recorded
// calls, the fake's recorded driver calls and the datagrams that reach a TuioReceiver.
_PointerEvent touch(unsigned char device, quint8 stylus, quint8 report, quint8 interface)
{
    _PointerEvent record;
    // Gives every field not set below a defined value: x and y start at 0, and contactStatus 0
    // means a lifted contact until a test sets _DigitiserTip.
    std::memset(&record, 0, sizeof record);
    record.type = _EventTypeDigitiserEvent;
    record.hDevice = device;
    record.stylus = stylus;
    record.sourceReport = report;
    record.sourceInterface = interface;
    return record;
}

// Closes the next message box that comes up, keeping its texts.
struct BoxCloser
{
    // Both texts stay empty until a box has been closed, so a test can wait for one of them to
    // fill.
    QString text;
    QString informativeText;
    QTimer timer;

    BoxCloser()
    {
        // A modal box holds its caller in a nested event loop, but timers still fire there, so the
        // click can come from inside the call under test.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible()) {
                    // The texts are copied before the click, since the click ends the box.
                    text = box->text();
                    informativeText = box->informativeText();
                    box->buttons().value(0)->click();
                }
            }
        });
        // The timer is never stopped here, so a later box is closed as well and its texts replace
        // the earlier ones.
        timer.start(20);
    }
};

// A core whose driver is FakeDriver, with the other platform services faked.
struct CoreFixture : TuioPlatformFakes
{
    // The base class is built before the core and destroyed after it, so the platform fakes cover
    // the core's whole life. The controller refers to the core and therefore has to be declared
    // after it.
    TuioCore core;
    TestController controller{core};

    CoreFixture()
    {
        // The driver is a singleton that outlives the fixture; without the reset, one test's
        // devices, settings and recorded calls would leak into the next.
        FakeDriver::instance().reset();
        clearPrefOverrides();
    }
    ~CoreFixture()
    {
        // Runs also when a QVERIFY fails, because that merely returns from the test. Disconnecting
        // first ends the driver thread, so no touch is being translated while the servers stop;
        // false leaves the mouse emulation as it is.
        core.driverLink().disconnectFromDriver(false);
        core.routing().stopTUIOServers();
    }

    // Connected as the library reports it, with the first connection's set-up done.
    bool connect()
    {
        if (!core.driverLink().startDriverThread())
            return false;
        core.driverLink().connectToVORN();
        // qWaitFor runs the event loop, which lets the request queued for the main thread arrive.
        // Delivering the connection event before that could find no callback registered.
        if (!QTest::qWaitFor([&] { return controller.calls.contains("connectToVORNInMainThread"); }, 5000))
            return false;
        FakeDriver::instance().deliverConfiguration(_ConfigDriverConnected);
        return QTest::qWaitFor([&] { return controller.calls.contains("onVORNConnectionOpened"); }, 5000);
    }

    // Returns once the driver thread has handled every record delivered before.
    void settle() { QMetaObject::invokeMethod(&core.driverLink().worker(), [] {}, Qt::BlockingQueuedConnection); }

    // Replaces the whole process table with a single entry. The uid decides whether it counts:
    // with getuid() the core leaves the mouse ports alone unless API-only mode is set, while
    // getuid() + 1 is ignored as another user's process.
    void gesturesAppRuns(uint uid)
    {
        ProcessInfo gestures;
        gestures.pid = 4242;
        gestures.name = QStringLiteral("VORN Gestures");
        gestures.realUid = uid;
        processes.table = {gestures};
    }

    // The last state sent for each handle.
    QMap<int, int> mousePortState() const
    {
        // Later calls overwrite earlier ones: (3,1), (5,1), (3,0) gives {3: 0, 5: 1}. Repeated
        // calls vanish in the map, so tests that care about them also compare the size of
        // mousePortCalls().
        QMap<int, int> states;
        for (const auto& call : FakeDriver::instance().mousePortCalls())
            states[call.first] = call.second;
        return states;
    }
};
}

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for its namesake. There is no shared init or cleanup; isolation comes from the fixture each
// test creates.
class TestTuioCore : public QObject
{
    Q_OBJECT
private slots:
    void contactNumbersPerDevice();
    void versionGate_data();
    void versionGate();
    void connectionEvents();
    void secondInstanceQuits();
    void unloadQuits();
    void mouseEmulationRule_data();
    void mouseEmulationRule();
    void anUntakenStateIsDeliveredAgain_data();
    void anUntakenStateIsDeliveredAgain();
    void activationStartsAndStopsEachTarget();
    void deactivationLiftsContactsAndStopsTranslating();
    void disconnectRestoresMouseEmulation_data();
    void disconnectRestoresMouseEmulation();
    void targetsThatCannotBeUsed_data();
    void targetsThatCannotBeUsed();
    void statusOfSeveralServers();
    void displayBounds_data();
    void displayBounds();
    void cursorHidingFollowsTheLastContact();
    void frameThreadCommitsUntilStopped();
};

// The key is the device plus three bytes of the record, and a number is handed out when a key is
// first seen. The fourth new key on device 1 gets 3, while the first on device 2 starts again at
// 0.
void TestTuioCore::contactNumbersPerDevice()
{
    CoreFixture f;
    TouchRouting& routing = f.core.routing();
    auto number = [&](unsigned char device, quint8 stylus, quint8 report, quint8 interface) {
        const _PointerEvent record = touch(device, stylus, report, interface);
        return routing.getUniqueStylusId(&record);
    };
    // Numbers from 0 per device, whatever the bytes; a key differing in any byte is another slot.
    QCOMPARE(number(1, 9, 3, 0), 0);
    QCOMPARE(number(1, 9, 3, 1), 1);
    QCOMPARE(number(1, 9, 4, 0), 2);
    QCOMPARE(number(1, 8, 3, 0), 3);
    QCOMPARE(number(2, 9, 3, 0), 0);
    // Bytes whose XOR hashes alike are still different keys.
    QCOMPARE(number(1, 3, 9, 0), 4);
    // Adds 200 new keys to device 1, which take the numbers 5 to 204. Keys seen before must keep
    // their numbers however far the table grows, and device 2 must not count these: its second key
    // still gets 1.
    for (int i = 0; i < 200; ++i)
        number(1, quint8(i), 200, 7);
    QCOMPARE(number(1, 9, 3, 1), 1);
    QCOMPARE(number(2, 9, 3, 0), 0);
    QCOMPARE(number(2, 0, 0, 0), 1);
}

void TestTuioCore::versionGate_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("passes");

    // Leading zeros are accepted, so 06 reads as 6.
    QTest::newRow("this library") << QByteArray("06.00.465") << true;
    QTest::newRow("5.01.1395") << QByteArray("05.01.1395") << false;
    // The numbers need not be separated by dots.
    QTest::newRow("6.0 exactly") << QByteArray("6_0_0") << true;
    // The parts have to be compared as numbers: as text, "10" would sort before "6" and this row
    // would fail.
    QTest::newRow("later major") << QByteArray("10.2.3") << true;
    QTest::newRow("fewer than three numbers") << QByteArray("7.1") << true;
}

void TestTuioCore::versionGate()
{
    QFETCH(QByteArray, version);
    QFETCH(bool, passes);

    CoreFixture f;
    FakeDriver::instance().setApiVersion(version);
    // Must exist before the call: on refusal the box opens and is closed within
    // startDriverThread(), and its texts are compared right after that returns.
    BoxCloser closer;
    QCOMPARE(f.core.driverLink().startDriverThread(), passes);
    QCOMPARE(f.core.driverLink().isThreadRunning(), passes);
    if (passes) {
        QCOMPARE(closer.informativeText, QString());
    } else {
        QCOMPARE(closer.text, QString("VORN TUIO"));
        QCOMPARE(closer.informativeText, QString("The currently installed version of the VORN is not compatible "
                                                 "with this version of VORN TUIO. Please install VORN 5.01.1395 or "
                                                 "later."));
    }
}

void TestTuioCore::connectionEvents()
{
    CoreFixture f;
    QVERIFY(f.connect());
    QVERIFY(f.core.driverLink().isVORNConnected());
    // The name carries the user id, for example vorn-tuio_501 for uid 501, so the single-instance
    // check applies per user.
    QCOMPARE(FakeDriver::instance().registeredPrograms(), QStringList{QStringLiteral("vorn-tuio_%1").arg(getuid())});
    const QStringList opened = FakeDriver::instance().lifecycleCalls();
    // The order matters: the first callback is registered before the open, so that the connection
    // event has somewhere to go, and the second registration follows only once the connection is
    // reported.
    QCOMPARE(opened, (QStringList{"HXApiRegisterEvent 20", "HXApiOpen", "HXApiRegisterEvent 4000200"}));

    // Once asked, the connection is never asked for again: the library reconnects by itself.
    f.core.driverLink().connectToVORN();
    FakeDriver::instance().deliverConfiguration(_ConfigDriverDisconnected);
    QTRY_VERIFY(f.controller.calls.contains("onVORNConnectionClosed"));
    QVERIFY(!f.core.driverLink().isVORNConnected());
    f.core.driverLink().connectToVORN();
    FakeDriver::instance().deliverConfiguration(_ConfigDriverConnected);
    QTRY_COMPARE(f.controller.calls.count("onVORNConnectionOpened"), 2);
    // connectToVORN() has been called three times by now, once in the fixture and twice here, yet
    // only the first call reached the main thread.
    QCOMPARE(f.controller.calls.count("connectToVORNInMainThread"), 1);
    // A reconnection registers neither the program nor the callback again.
    QCOMPARE(FakeDriver::instance().registeredPrograms().size(), 1);
    QCOMPARE(FakeDriver::instance().lifecycleCalls(), opened);

    // Another instance started: the settings window opens here.
    FakeDriver::instance().deliverConfiguration(_ConfigSignalProgram);
    QTRY_COMPARE(f.controller.calls.count("showSettingsWindow"), 1);
}

void TestTuioCore::secondInstanceQuits()
{
    CoreFixture f;
    // A refused registration is how the core learns that another instance already holds the name.
    FakeDriver::instance().setRegisterProgramResult(false);
    // The steps of the fixture's connect() are spelled out here because onVORNConnectionOpened
    // never comes, and connect() would wait out its five seconds and return false.
    QVERIFY(f.core.driverLink().startDriverThread());
    f.core.driverLink().connectToVORN();
    QTRY_VERIFY(f.controller.calls.contains("connectToVORNInMainThread"));
    FakeDriver::instance().deliverConfiguration(_ConfigDriverConnected);
    QTRY_VERIFY(f.controller.calls.contains("quit"));
    // Quitting, it neither registers for touches nor reports the connection.
    QCOMPARE(FakeDriver::instance().lifecycleCalls(), (QStringList{"HXApiRegisterEvent 20", "HXApiOpen"}));
    QVERIFY(!f.controller.calls.contains("onVORNConnectionOpened"));
}

void TestTuioCore::unloadQuits()
{
    CoreFixture f;
    QVERIFY(f.connect());
    _PointerEvent unload = touch(0, 0, 0, 0);
    // Apart from the type the record is all zero, so the quit can only follow from the type.
    unload.type = _EventTypeUnload;
    FakeDriver::instance().deliver(unload);
    QTRY_VERIFY(f.controller.calls.contains("quit"));
}

void TestTuioCore::mouseEmulationRule_data()
{
    QTest::addColumn<QString>("gestures"); // "", "mine", "another user's"
    QTest::addColumn<QString>("apiOnly");
    QTest::addColumn<QString>("mouseEmulation");
    QTest::addColumn<QString>("exceptions");
    QTest::addColumn<QString>("frontBundle");
    QTest::addColumn<bool>("deactivated");
    QTest::addColumn<int>("expected"); // the state sent to every device; -1 none sent

    // An empty gestures, apiOnly or mouseEmulation column makes the test leave that item unset, so
    // this row shows the default: emulation on, state 1 for each device.
    QTest::newRow("as configured") << "" << "" << "" << "" << "" << false << 1;
    QTest::newRow("switched off") << "" << "" << "0" << "" << "" << false << 0;
    // The user's own gestures app takes over the mouse ports, so the core sends nothing at all,
    // not even the configured 0.
    QTest::newRow("gestures app running") << "mine" << "" << "0" << "" << "" << false << -1;
    QTest::newRow("another user's gestures app") << "another" << "" << "0" << "" << "" << false << 0;
    // In API-only mode the gestures app does not take over, and the core's own setting applies
    // again.
    QTest::newRow("gestures app in API-only mode") << "mine" << "1" << "0" << "" << "" << false << 0;
    // The list is split at the slash, and the entry Game matches the bundle despite the .EXE.app
    // after it. The exception wins over the setting 1.
    QTest::newRow("front application an exception") << "" << "" << "1" << "Other/Game" << "Game.EXE.app" << false << 0;
    QTest::newRow("exceptions compare case") << "" << "" << "1" << "game" << "Game.EXE.app" << false << 1;
    // Both the setting 0 and the exception for Game would switch emulation off; deactivation
    // overrides the two.
    QTest::newRow("deactivated: always on") << "" << "" << "0" << "Game" << "Game.app" << true << 1;
}

// What the devices did not take (a refusal, no device named yet, the gestures app standing in) is
// delivered at the next check, though the front application stayed the same.
void TestTuioCore::anUntakenStateIsDeliveredAgain_data()
{
    QTest::addColumn<QString>("hindrance");
    QTest::newRow("the driver refused") << "refused";
    QTest::newRow("no device named yet") << "no devices";
    QTest::newRow("the gestures app ran") << "gestures";
}

void TestTuioCore::anUntakenStateIsDeliveredAgain()
{
    QFETCH(QString, hindrance);
    CoreFixture f;
    FakeDriver& driver = FakeDriver::instance();
    if (hindrance == "no devices")
        driver.setDevices({}, {});
    else
        driver.setDevices({3, 5}, {3, 5});
    driver.setMousePortResult(hindrance != "refused");
    if (hindrance == "gestures")
        f.gesturesAppRuns(getuid());
    // Game is in front and listed as an exception, so state 0 is due from the first check on. That
    // first check is the one the hindrance spoils.
    driver.setSetting(0, kTuioNoMouseApps, QStringLiteral("Game"));
    f.workspace.activeBundle = QStringLiteral("Game.app");
    MouseEmulation& emulation = f.core.mouseEmulation();
    emulation.loadMouseEmulationSettings();
    emulation.checkFrontProcessChanged();

    // Lifts all three hindrances whichever row is running, then forgets the earlier calls so that
    // only the retry is counted.
    driver.setDevices({3, 5}, {3, 5});
    driver.setMousePortResult(true);
    f.processes.table.clear();
    driver.clearMousePortCalls();
    // The front application has not changed, so this check sends something only if the core
    // remembers that the state was not delivered.
    emulation.checkFrontProcessChanged();
    QCOMPARE(f.mousePortState(), (QMap<int, int>{{3, 0}, {5, 0}}));
    // Taken: the next check sends nothing.
    driver.clearMousePortCalls();
    // Without this second check, a core that resends at every check would pass as well.
    emulation.checkFrontProcessChanged();
    QCOMPARE(driver.mousePortCalls().size(), 0);
}

void TestTuioCore::mouseEmulationRule()
{
    QFETCH(QString, gestures);
    QFETCH(QString, apiOnly);
    QFETCH(QString, mouseEmulation);
    QFETCH(QString, exceptions);
    QFETCH(QString, frontBundle);
    QFETCH(bool, deactivated);
    QFETCH(int, expected);

    CoreFixture f;
    FakeDriver& driver = FakeDriver::instance();
    driver.setDevices({3, 5}, {3, 5});
    if (!gestures.isEmpty())
        f.gesturesAppRuns(gestures == "mine" ? getuid() : getuid() + 1);
    if (!apiOnly.isEmpty())
        driver.setSetting(0, "APIonly", apiOnly);
    if (!mouseEmulation.isEmpty())
        driver.setSetting(0, kTuioMouseEmulation, mouseEmulation);
    driver.setSetting(0, kTuioNoMouseApps, exceptions);
    f.workspace.activeBundle = frontBundle;

    MouseEmulation& emulation = f.core.mouseEmulation();
    // Deactivation comes before the settings are loaded and the front application is checked, so
    // the rows also show that neither step brings the configured state back.
    if (deactivated)
        emulation.deactivateApp();
    emulation.loadMouseEmulationSettings();
    emulation.checkFrontProcessChanged();
    // The steps above may already have sent states; only the calls of applyMouseEmulation() are to
    // be judged.
    driver.clearMousePortCalls();
    emulation.applyMouseEmulation();
    if (expected < 0) {
        QCOMPARE(driver.mousePortCalls().size(), 0);
    } else {
        // Exactly one call per device; the map compared next would hide a repeated one.
        QCOMPARE(driver.mousePortCalls().size(), 2);
        QCOMPARE(f.mousePortState(), (QMap<int, int>{{3, expected}, {5, expected}}));
    }
}

void TestTuioCore::activationStartsAndStopsEachTarget()
{
    CoreFixture f;
    TuioReceiver first;
    TuioReceiver second;
    FakeDriver& driver = FakeDriver::instance();
    driver.setDevices({3, 5}, {3, 5});
    // Lets devices 3 and 5 use the ports set for them below, which gives two targets instead of
    // one shared one.
    driver.setSetting(0, kTuioOwnHosts, "1");
    driver.setSetting(3, kTuioPort, QString::number(first.port()));
    driver.setSetting(5, kTuioPort, QString::number(second.port()));

    // Reduces each datagram to its profile and frame number, for example "/tuio/2Dcur -1", so that
    // kind, order and count are compared in one go.
    auto pairs = [](const QList<TuioDatagram>& datagrams) {
        QStringList found;
        for (const TuioDatagram& d : datagrams)
            found << d.profile() + ' ' + QString::number(d.fseq());
        return found;
    };
    // Starting and stopping both send this pair, an empty cursor bundle and an empty object
    // bundle, numbered -1 instead of with a running frame number.
    const QStringList pair{"/tuio/2Dcur -1", "/tuio/2Dobj -1"};

    MouseEmulation& emulation = f.core.mouseEmulation();
    emulation.activateApp();
    // Activating while already active must do nothing; if it started the servers again, each
    // receiver would hold more than one pair.
    emulation.activateApp();
    QCOMPARE(pairs(first.drain(0)), pair);
    QCOMPARE(pairs(second.drain(0)), pair);
    QCOMPARE(f.core.routing().statusText(), QString("Multiple TUIO servers running"));

    // The counts mark where the next step's datagrams begin, so draining from there leaves out the
    // start pair.
    int fromFirst = first.count();
    int fromSecond = second.count();
    emulation.deactivateApp();
    QCOMPARE(pairs(first.drain(fromFirst)), pair);
    QCOMPARE(pairs(second.drain(fromSecond)), pair);
    QCOMPARE(f.core.routing().statusText(), QString("TUIO server not running"));

    fromFirst = first.count();
    fromSecond = second.count();
    emulation.activateApp();
    QCOMPARE(pairs(first.drain(fromFirst)), pair);
    QCOMPARE(pairs(second.drain(fromSecond)), pair);
}

void TestTuioCore::deactivationLiftsContactsAndStopsTranslating()
{
    CoreFixture f;
    TuioReceiver receiver;
    FakeDriver& driver = FakeDriver::instance();
    driver.setDevices({3}, {3});
    driver.setSetting(0, kTuioPort, QString::number(receiver.port()));
    driver.setSetting(0, kTuioVornRate, "1");
    QVERIFY(f.connect());
    // This test starts no FrameThread of its own; the bundles it waits for come from the delivered
    // reports.
    f.core.routing().startTUIOServers();

    _PointerEvent down = touch(3, 0, 0, 0);
    down._pe._digitiserEvent.contactStatus = _DigitiserTip;
    // The full range of 65535 becomes 1.0 in the datagram, which later identifies this contact by
    // its x.
    down._pe._digitiserEvent.x = 65535;
    driver.deliver(down);
    QVERIFY(receiver.waitFor([](const TuioDatagram& d) { return d.alive().size() == 1; }) >= 0);

    // Deactivated: the touching contact leaves, the servers stop, touches are dropped.
    int from = receiver.sentinel() + 1;
    f.core.mouseEmulation().deactivateApp();
    const QList<TuioDatagram> stop = receiver.drain(from);
    QCOMPARE(stop.size(), 2);
    // The alive list of the first bundle, the cursor one, is empty: for a TUIO client that is how
    // the touching contact leaves.
    QCOMPARE(stop.at(0).alive(), QList<int>());
    _PointerEvent other = touch(3, 1, 0, 0);
    other._pe._digitiserEvent.contactStatus = _DigitiserTip;
    driver.deliver(other);
    // Delivery only hands the record to the driver thread. Without waiting, activateApp() could
    // run first and the touch meant to be dropped would be translated.
    f.settle();

    // Active again: the lifted contact's next report adds it anew, and so does that of the
    // contact whose touch-down was dropped.
    f.core.mouseEmulation().activateApp();
    from = receiver.sentinel() + 1; // past the start bundles
    driver.deliver(down);
    // This contact is recognised by its y, as the first one is by its x.
    other._pe._digitiserEvent.y = 65535;
    driver.deliver(other);
    const int at = receiver.waitFor([](const TuioDatagram& d) { return d.alive().size() == 2; }, 5000, from);
    QVERIFY(at >= 0);
    // Takes the bundles up to and including the one found: with from 7 and at 8 that is two, one
    // for each delivered report.
    const QList<TuioDatagram> frames = receiver.datagrams().mid(from, at + 1 - from);
    QCOMPARE(frames.size(), 2);
    // Session ids count from 0 again after the restart.
    QCOMPARE(frames.at(0).alive(), QList<int>{0});
    // A set message's arguments are the word set, the session id, x and y, so index 2 is x and
    // index 3 is y.
    QCOMPARE(frames.at(0).sets().value(0).arguments.value(2).toFloat(), 1.0f);
    QCOMPARE(frames.at(1).alive(), (QList<int>{0, 1}));
    // Only the new contact is described; the unchanged contact 0 appears in the alive list alone.
    QCOMPARE(frames.at(1).setSessions(), QList<int>{1});
    QCOMPARE(frames.at(1).sets().value(0).arguments.value(3).toFloat(), 1.0f);
}

void TestTuioCore::disconnectRestoresMouseEmulation_data()
{
    QTest::addColumn<bool>("gesturesRunning");
    QTest::addColumn<bool>("restoreMouse");
    QTest::addColumn<int>("restored"); // calls with state 1

    // One call for each of devices 3 and 5 makes two.
    QTest::newRow("restored") << false << true << 2;
    QTest::newRow("not asked to restore") << false << false << 0;
    // A running gestures app prevents the restore even when it is asked for.
    QTest::newRow("gestures app running") << true << true << 0;
}

void TestTuioCore::disconnectRestoresMouseEmulation()
{
    QFETCH(bool, gesturesRunning);
    QFETCH(bool, restoreMouse);
    QFETCH(int, restored);

    CoreFixture f;
    FakeDriver& driver = FakeDriver::instance();
    driver.setDevices({3, 5}, {3});
    QVERIFY(f.connect());
    if (gesturesRunning)
        f.gesturesAppRuns(getuid());
    // Connecting may have sent states already; they must not count as restored ones.
    driver.clearMousePortCalls();
    f.core.driverLink().disconnectFromDriver(restoreMouse);
    QVERIFY(!f.core.driverLink().isThreadRunning());
    QCOMPARE(driver.mousePortCalls().size(), restored);
    for (const auto& call : driver.mousePortCalls())
        QCOMPARE(int(call.second), 1);
    QCOMPARE(driver.registrations().size(), 0);
    // Skips the three calls made while connecting. Each of the two registrations is undone before
    // the close.
    QCOMPARE(driver.lifecycleCalls().mid(3),
             (QStringList{"HXApiUnregisterEvent", "HXApiUnregisterEvent", "HXApiClose"}));
}

void TestTuioCore::targetsThatCannotBeUsed_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("shown"); // host:port in the box

    QTest::newRow("port 0") << "" << "0" << "127.0.0.1:0";
    // The number is shown as entered although it exceeds 65535, the highest port; text that is no
    // number, as in the next row, shows as 0.
    QTest::newRow("port 70000") << "" << "70000" << "127.0.0.1:70000";
    QTest::newRow("port not a number") << "" << "abc" << "127.0.0.1:0";
    // The port is left unset here, so the default 3333 appears; the other rows leave the host
    // unset and show 127.0.0.1.
    QTest::newRow("unresolvable host") << "unresolvable..host" << "" << "unresolvable..host:3333";
}

void TestTuioCore::targetsThatCannotBeUsed()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, shown);

    CoreFixture f;
    if (!host.isEmpty())
        FakeDriver::instance().setSetting(0, kTuioHost, host);
    if (!port.isEmpty())
        FakeDriver::instance().setSetting(0, kTuioPort, port);
    // The line is written straight to standard error, not through Qt's logging, so it has to be
    // captured at the descriptor.
    OutputCapture errors(STDERR_FILENO);
    // Has to precede the call, and also demands the message: Qt Test fails the test if it never
    // comes.
    QTest::ignoreMessage(QtDebugMsg, "Failed to initialize TUIO server!");
    QVERIFY(!f.core.routing().startTUIOServers());
    QCOMPARE(errors.text(), QByteArray("Failed to create OSC socket.  TUIOServer is not initialized!\n"));
    // Created only after the call has returned, so the box must not block startTUIOServers(); it
    // comes up while QTRY_VERIFY runs the event loop.
    BoxCloser closer;
    QTRY_VERIFY(!closer.text.isEmpty());
    QCOMPARE(closer.text, "VORN-TUIO-Server failed to start due to a critical error.\nReason: Could not start the "
                          "TUIO server on " + shown + "\nTry configuring the TUIO server to use a different host and "
                          "port in the Settings window.");
    QCOMPARE(f.core.routing().statusText(), QString("TUIO server not running"));
    // The invalid server stays: starting again shows no second box.
    QVERIFY(f.core.routing().startTUIOServers());
}

void TestTuioCore::statusOfSeveralServers()
{
    CoreFixture f;
    TouchRouting& routing = f.core.routing();
    TuioReceiver receiver;
    QCOMPARE(routing.statusText(), QString("TUIO server not running"));
    QVERIFY(routing.createServer("127.0.0.1", receiver.port()));
    QCOMPARE(routing.statusText(), QString("TUIO Server running on 127.0.0.1:%1").arg(receiver.port()));
    // The same receiver under another host name counts as a second server.
    QVERIFY(routing.createServer("localhost", receiver.port()));
    QCOMPARE(routing.statusText(), QString("Multiple TUIO servers running"));
    {
        // Keeps the failure's output out of the test log; the capture ends with this block.
        OutputCapture errors(STDERR_FILENO);
        QVERIFY(!routing.createServer("127.0.0.1", 0));
    }
    // The server that failed still counts for the status, next to the two that run.
    QCOMPARE(routing.statusText(), QString("Some or all TUIO servers not running"));
}

void TestTuioCore::displayBounds_data()
{
    QTest::addColumn<QString>("metrics"); // null: no setting
    QTest::addColumn<int>("monitor");
    QTest::addColumn<QRect>("bounds");

    // Each monitor takes four fields in the order left, top, bottom, right, starting at four times
    // its number. Monitor 2 reads fields 8 to 11, 1920:0:1079:3839, which gives the corners
    // (1920,0) and (3839,1079).
    const QString two = "0:0:1079:1919:0:0:1079:1919:1920:0:1079:3839";
    QTest::newRow("primary") << two << 0 << QRect(QPoint(0, 0), QPoint(1919, 1079));
    QTest::newRow("monitor 2") << two << 2 << QRect(QPoint(1920, 0), QPoint(3839, 1079));
    // Monitor 3 would need fields 12 to 15, but the text has only twelve, so the result is a null
    // rectangle.
    QTest::newRow("beyond the layout") << two << 3 << QRect();
    QTest::newRow("negative monitor") << two << -1 << QRect();
    QTest::newRow("no layout") << QString() << 1 << QRect();
    // Empty fields count as 0: monitor 1 reads 10, 20, 0, 0, and the rectangle is returned even
    // though its corners are reversed.
    QTest::newRow("empty fields") << "::::10:20::" << 1 << QRect(QPoint(10, 20), QPoint(0, 0));
}

void TestTuioCore::displayBounds()
{
    QFETCH(QString, metrics);
    QFETCH(int, monitor);
    QFETCH(QRect, bounds);

    CoreFixture f;
    // isNull() separates a missing setting from one that is present but empty.
    if (!metrics.isNull())
        FakeDriver::instance().setSetting(0, "monitorsetupmetrics", metrics);
    QCOMPARE(TouchRouting::vornDisplayBounds(monitor), bounds);
}

void TestTuioCore::cursorHidingFollowsTheLastContact()
{
    CoreFixture f;
    FakeEventTaps taps;
    FakeAccessibility ax;
    ax.trusted = true;
    FakeDisplayList displays;
    DisplayInfo display;
    display.id = 9;
    displays.list = {display};
    // The guards are declared after the fakes and so are destroyed first, which takes each fake
    // out of use before it disappears.
    ScopedPlatformFake<EventTaps> tapsGuard(&taps);
    ScopedPlatformFake<Accessibility> axGuard(&ax);
    ScopedPlatformFake<DisplayList> displaysGuard(&displays);
    QVERIFY(startMouseTrackingThread());
    // The taps are created on the tracking thread, so they may not exist yet when the start
    // returns.
    QTRY_VERIFY(areMouseTrackingTapsCreated());
    // Chosen by mask, so the test does not depend on the order in which the taps were created.
    FakeEventTaps::FakeTap* movement = taps.taps().first()->mask == kMouseMovementTapMask ? taps.taps().first()
                                                                                         : taps.taps().last();
    f.cursor.clear();

    FakeDriver& driver = FakeDriver::instance();
    driver.setDevices({3}, {3});
    driver.setSetting(0, kTuioHideCursor, "1");
    f.core.mouseEmulation().loadMouseEmulationSettings();
    f.core.routing().loadSettings();
    TouchRouting& routing = f.core.routing();
    using R = RecordingCursorControl;
    const QList<R::Entry> shown{{R::ShowOnDisplay, 9}, {R::ForceShow, CursorControl::kMainDisplay}};

    _PointerEvent first = touch(3, 0, 0, 0);
    _PointerEvent second = touch(3, 1, 0, 0);
    first._pe._digitiserEvent.contactStatus = second._pe._digitiserEvent.contactStatus = _DigitiserTip;
    routing.translateTouch(first);
    routing.translateTouch(second);
    // The contact is already down, so this report must not count as another touch; otherwise two
    // lifts would not bring the count back to none.
    routing.translateTouch(first); // a move
    QVERIFY(isCursorHidden());
    QCOMPARE(f.cursor.entries(), (QList<R::Entry>{{R::HideOnDisplay, 9}})); // hidden once
    // Only the last lift arms showing the cursor on the user's mouse.
    movement->setEnabled(false);
    first._pe._digitiserEvent.contactStatus = 0;
    routing.translateTouch(first);
    QVERIFY(!movement->isEnabled());
    second._pe._digitiserEvent.contactStatus = 0;
    routing.translateTouch(second);
    QVERIFY(movement->isEnabled());
    // The last lift only arms the tap; the cursor stays hidden and no new entry appears.
    QCOMPARE(f.cursor.entries().size(), 1);

    // Deactivation shows the cursor; so does accepting settings that switch hiding off.
    f.core.mouseEmulation().deactivateApp();
    QVERIFY(!isCursorHidden());
    // Skips the hide entry at index 0.
    QCOMPARE(f.cursor.entries().mid(1), shown);
    f.core.mouseEmulation().activateApp();
    driver.setSetting(0, kTuioHideCursor, "0");
    f.cursor.clear();
    // Nothing has been touched since deactivation showed the cursor, yet switching hiding off
    // sends the show entries again.
    f.core.mouseEmulation().applySettingsAfterDialog();
    QCOMPARE(f.cursor.entries(), shown);
    // The tracking thread uses the local fakes and has to end before they go out of scope.
    stopMouseTrackingThread();
}

void TestTuioCore::frameThreadCommitsUntilStopped()
{
    CoreFixture f;
    TuioReceiver receiver;
    FakeDriver& driver = FakeDriver::instance();
    driver.setDevices({3}, {3});
    driver.setSetting(0, kTuioPort, QString::number(receiver.port()));
    TouchRouting& routing = f.core.routing();
    routing.loadSettings();
    QVERIFY(routing.startTUIOServers());

    // Holds the routing by reference; declared after the fixture, it is destroyed before the core
    // it works on.
    FrameThread frameThread(routing);
    frameThread.start();

    _PointerEvent down = touch(3, 0, 0, 0);
    down._pe._digitiserEvent.contactStatus = _DigitiserTip;
    // The touch is translated on this thread, while the frame thread commits it, so the test waits
    // for the datagram.
    routing.translateTouch(down);
    QVERIFY(receiver.waitFor([](const TuioDatagram& d) { return d.alive().size() == 1; }) >= 0);
    down._pe._digitiserEvent.contactStatus = 0;
    routing.translateTouch(down);
    // Object bundles can have an empty alive list too, hence the check for a cursor bundle.
    QVERIFY(receiver.waitFor([](const TuioDatagram& d) { return d.isCursorBundle() && d.alive().isEmpty(); }) >= 0);

    frameThread.stop();
    QVERIFY(!frameThread.isRunning());
}

// Supplies the QApplication that the message boxes and BoxCloser need. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTuioCore)
#include "tst_tuiocore.moc"
