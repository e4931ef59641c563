// The TUIO app's core against the real daemon: touches injected on virtual devices, and records
// posted with the exact bytes a case needs, come out as cursors; the app's settings as the
// daemon stores them; display slices from the monitor layout; per-display targets; the
// configuration records that reload the settings and the unload that ends the app.

#include "apitest.h"
#include "daemonfixture.h"
#include "daemonprocess.h"
#include "librarytarget.h"
#include "platformfakes.h"
#include "testcontroller.h"
#include "tuioreceiver.h"

#include "vorn-tuio/mouseemulation.h"
#include "vorn-tuio/touchrouting.h"
#include "vorn-tuio/tuiocore.h"
#include "vorn-tuio/tuioprefs.h"
#include "vorn-tuio/tuioserver.h"

#include <QtTest>

#include <cstring>
#include <memory>

using namespace apitest;
using namespace tuiotest;
using namespace vorntuio;

namespace {
// The two numbers are the ids of the connection rows inserted in initTestCase, and they serve as
// the device argument of settings calls and of posted records. Device 0 is the global scope.
const unsigned char kFirst = 7;  // on monitor 1
const unsigned char kSecond = 8; // on monitor 2

// Monitors 1 (left 0) and 2 (left 1920), as group left:top:bottom:right; group 0 the primary.
const char* const kTwoMonitors = "0:0:1079:1919:0:0:1079:1919:1920:0:1079:3839";

// Builds one raw touch record, with x and y in the units that normalised() divides by 65535. A
// lift must repeat the device, stylus and sourceInterface of its touch-down, because contacts are
// told apart by these.
_PointerEvent digitiser(unsigned char device, int x, int y, bool tip, quint8 stylus = 0)
{
    _PointerEvent record = pointerrecords::record(_EventTypeDigitiserEvent, device);
    record.stylus = stylus;
    record._pe._digitiserEvent.contactStatus = tip ? _DigitiserTip : 0;
    record._pe._digitiserEvent.x = x;
    record._pe._digitiserEvent.y = y;
    record._pe._digitiserEvent.digitiserType = _DigitiserTypeTouch;
    return record;
}

// Divides in double and rounds to float once. 0 gives 0.0, 65535 gives 1.0, and 32768 gives about
// 0.500008, slightly more than half.
float normalised(int value)
{
    return float(double(value) / 65535.0);
}

QList<float> setPosition(const TuioDatagram& datagram)
{
    const QVariantList set = datagram.sets().value(0).arguments;
    return {set.value(2).toFloat(), set.value(3).toFloat()};
}
}

// Qt Test runs the private slots in the order of their declaration, with init() before each test
// and each data row. The daemon, the core and the two sinks are shared by the whole run; only the
// receiver and the "tuio *" settings are renewed, so a test that changes other state has to put it
// back.
class TestTuioDaemon : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void injectedTouchesAreCursors();
    void commitsWaitForTheFrameUnlessAtDriverRate();
    void contactSlotsAndCalibration();
    void displaySlicesSplitASharedTarget();
    void perDisplayTargets();
    void storedSettings_data();
    void storedSettings();
    void commandLineOverridesEveryScope();
    void configurationRecordsReload_data();
    void configurationRecordsReload();
    void deactivatedTouchesAreDropped();
    // Has to stay last: it makes the shared core ask to quit, and no test should run on it after
    // that.
    void unloadEndsTheApp();

private:
    // A failed QVERIFY in a helper returns from the helper only. The test is marked as failed, but
    // the calling function runs on.
    void setGlobal(const char* key, const QString& value) { QVERIFY(HXApiSetSetting(0, key, value.toUtf8(), 1)); }
    void setDevice(unsigned char device, const char* key, const QString& value)
    {
        QVERIFY(HXApiSetSetting(device, key, value.toUtf8(), 1));
    }
    // Reloads the settings and starts the servers they ask for.
    void restartServers();
    // Returns once the app's driver thread has handled every record the daemon sent before.
    void settleRecords();
    void post(const _PointerEvent& record) { QVERIFY(HXApiPostPointerEvent(&record)); }

    std::unique_ptr<DaemonProcess> theDaemon;
    std::unique_ptr<TuioCore> theCore;
    std::unique_ptr<TestController> theController;
    RecordSink theRecords; // the test's own view of what the app is sent
    // Receives gesture records only, which no test posts except settleRecords(). Markers therefore
    // never disturb the counts in theRecords.
    RecordSink theMarkers;
    std::unique_ptr<TuioReceiver> theReceiver;
};

void TestTuioDaemon::initTestCase()
{
    // The cases count frames: no keep-alive or object bundle may come between them, however
    // slowly a loaded machine runs them.
    vorntuio::TUIOServer::theIdleBundleMs = 3600 * 1000;
    theDaemon.reset(new DaemonProcess("logerrors=y\n"));
    QVERIFY2(theDaemon->isValid(), qPrintable(theDaemon->error()));
    // This run creates the database that the next statement writes to. The connections are
    // inserted while no daemon runs, so both devices are there when start() brings it up.
    QCOMPARE(theDaemon->run({"-dbinitonly"}), 0);
    sqlOnFile(theDaemon->databaseFile(), {"insert into vorn_connection (id, id_vorn_controller, connection_key) "
                                          "values (7, 2, 'virtual.a'), (8, 2, 'virtual.b')"});
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
    QVERIFY(theDaemon->start());

    theCore.reset(new TuioCore);
    theController.reset(new TestController(*theCore));
    QVERIFY(theCore->driverLink().startDriverThread());
    theCore->driverLink().connectToVORN();
    // The connection opens asynchronously, so the wait keeps the event loop turning until the
    // controller has noted the call. The registrations and settings below need a daemon that
    // answers.
    QTRY_VERIFY_WITH_TIMEOUT(theController->calls.contains("onVORNConnectionOpened"), 15000);
    // Registering for device 0 covers the other devices too: injectedTouchesAreCursors waits in
    // theRecords for touches of kFirst.
    QCOMPARE(HXApiRegisterEvent(0, theRecords.context(), _EventTypeDigitiserEvent, &RecordSink::callback), 1);
    QCOMPARE(HXApiRegisterEvent(0, theMarkers.context(), _EventTypeGesture, &RecordSink::callback), 1);
    setGlobal("monitorsetupmetrics", kTwoMonitors);
    // init() removes only "tuio *" settings, so the monitor numbers, the layout and the device
    // names set here hold for all tests.
    QVERIFY(HXApiSetSettingFromInt(kFirst, "monitor_number", 1, 1));
    QVERIFY(HXApiSetSettingFromInt(kSecond, "monitor_number", 2, 1));
    // Two screens of one model, named alike: both send.
    setDevice(kFirst, "device_name", "Touch screen");
    setDevice(kSecond, "device_name", "Touch screen");
}

void TestTuioDaemon::cleanupTestCase()
{
    // The pointers are checked because this slot also runs when initTestCase stopped at a failed
    // check, before the objects were made.
    if (theCore) {
        theCore->driverLink().disconnectFromDriver(true);
        theCore->routing().stopTUIOServers();
    }
    // The controller was built on the core, so it goes first.
    theController.reset();
    theCore.reset();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

// Each test starts from the defaults with one receiver as the global target, at driver rate.
void TestTuioDaemon::init()
{
    // An override wins over the stored value in every scope, so one left by an earlier test would
    // hide the port stored below.
    clearPrefOverrides();
    for (int device : {0, int(kFirst), int(kSecond)})
        HXApiRemove(static_cast<unsigned char>(device), "tuio *"); // fails when there is none
    theReceiver.reset(new TuioReceiver);
    setGlobal(kTuioPort, QString::number(theReceiver->port()));
    setGlobal(kTuioVornRate, "1");
    // Undoes a deactivateApp() that a test may have left behind by failing before it could
    // activate again.
    theCore->mouseEmulation().activateApp();
    restartServers();
}

// The settings are read only between stop and start, so a test stores its values first and calls
// this afterwards. The sentinel comes last so that whatever the restart sent is already counted
// when the test takes count(). It covers theReceiver only; a test with a second receiver needs a
// sentinel of its own there.
void TestTuioDaemon::restartServers()
{
    TouchRouting& routing = theCore->routing();
    routing.stopTUIOServers();
    routing.loadSettings();
    QVERIFY(routing.startTUIOServers());
    theReceiver->sentinel();
}

void TestTuioDaemon::settleRecords()
{
    // Records reach every callback in the daemon's order: once the marker is here, the app's
    // callback has posted everything before it to the driver thread.
    const int from = theMarkers.count();
    const _PointerEvent marker = pointerrecords::record(_EventTypeGesture, 0);
    QVERIFY(HXApiPostPointerEvent(&marker));
    QVERIFY(theMarkers.waitForCount(from + 1));
    // The empty call queues behind the work already posted to the worker's thread and returns once
    // it has run there, so that work is done too. It must be made from another thread, as a
    // blocking call to the own thread deadlocks.
    QMetaObject::invokeMethod(&theCore->driverLink().worker(), [] {}, Qt::BlockingQueuedConnection);
}

void TestTuioDaemon::injectedTouchesAreCursors()
{
    const int fromRecords = theRecords.count();
    const int from = theReceiver->count();
    QVERIFY(HXApiInjectTouch(kFirst, 1000, 2000, 3, 1));
    QVERIFY(HXApiInjectTouch(kFirst, 3000, 5000, 3, 1));
    QVERIFY(HXApiInjectTouch(kFirst, 3000, 5000, 3, 0));
    QVERIFY(theRecords.waitForCount(fromRecords + 3));
    settleRecords();
    // Expected positions are taken from the records as the daemon delivered them, not from the
    // injected numbers, so the test does not depend on how the daemon scales a touch.
    const QList<_PointerEvent> records = theRecords.records().mid(fromRecords);

    // At driver rate every record is a frame of its own.
    const QList<TuioDatagram> frames = theReceiver->drain(from);
    QCOMPARE(frames.size(), 3);
    // The session id is the app's choice. Were the alive list empty, -1 would stand in and the
    // next comparison would fail.
    const int session = frames.at(0).alive().value(0, -1);
    QCOMPARE(frames.at(0).alive(), QList<int>{session});
    // The three zeros are the velocities and the acceleration: a first report has no earlier
    // position to derive them from.
    const QVariantList down = frames.at(0).sets().value(0).arguments;
    QCOMPARE(down, (QVariantList{QByteArray("set"), session, normalised(records.at(0)._pe._digitiserEvent.x),
                                 normalised(records.at(0)._pe._digitiserEvent.y), 0.0f, 0.0f, 0.0f}));
    QCOMPARE(frames.at(1).alive(), QList<int>{session});
    QCOMPARE(setPosition(frames.at(1)), (QList<float>{normalised(records.at(1)._pe._digitiserEvent.x),
                                                      normalised(records.at(1)._pe._digitiserEvent.y)}));
    // Shows that the touch really moved; with equal positions, a second frame that merely repeated
    // the first would pass the check above.
    QVERIFY(records.at(1)._pe._digitiserEvent.x != records.at(0)._pe._digitiserEvent.x);
    QCOMPARE(frames.at(2).alive(), QList<int>());
    QCOMPARE(frames.at(2).sets().size(), 0);
    QCOMPARE(frames.at(1).fseq(), frames.at(0).fseq() + 1);
    QCOMPARE(frames.at(2).fseq(), frames.at(0).fseq() + 2);
}

void TestTuioDaemon::commitsWaitForTheFrameUnlessAtDriverRate()
{
    setGlobal(kTuioVornRate, "0");
    restartServers();
    const int from = theReceiver->count();
    post(digitiser(kFirst, 1000, 1000, true));
    post(digitiser(kFirst, 2000, 2000, true));
    settleRecords();
    // Both records have been handled by now, so zero frames means that they are held back, not
    // that they are late.
    QCOMPARE(theReceiver->drain(from).size(), 0);
    // The frame thread's commit sends the touch as one frame, at its last position.
    theCore->routing().commitAllServers();
    const QList<TuioDatagram> frame = theReceiver->drain(from);
    QCOMPARE(frame.size(), 1);
    QCOMPARE(frame.at(0).alive().size(), 1);
    QCOMPARE(setPosition(frame.at(0)), (QList<float>{normalised(2000), normalised(2000)}));
    // Lifts the touch so that no contact stays down in the shared core.
    post(digitiser(kFirst, 2000, 2000, false));
    settleRecords();
}

void TestTuioDaemon::contactSlotsAndCalibration()
{
    const int from = theReceiver->count();
    _PointerEvent first = digitiser(kFirst, 100, 100, true, 5);
    _PointerEvent second = first;
    second.sourceInterface = 1; // only the interface differs: another contact
    _PointerEvent calibrating = digitiser(kFirst, 300, 300, true, 6);
    calibrating.calibrating = 1;
    post(first);
    post(second);
    post(calibrating);
    settleRecords();
    const QList<TuioDatagram> frames = theReceiver->drain(from);
    // Three records give two frames: the first contact alone, then both contacts together. The
    // calibrating record adds neither a frame nor a contact, so it needs no lift below.
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(1).alive().size(), 2);
    first._pe._digitiserEvent.contactStatus = 0;
    second._pe._digitiserEvent.contactStatus = 0;
    post(first);
    post(second);
    settleRecords();
}

void TestTuioDaemon::displaySlicesSplitASharedTarget()
{
    setGlobal(kTuioDivideX, "1");
    restartServers();
    int from = theReceiver->count();
    // Monitor 2 is posted first, so frames.at(0) is its touch. With x at 0.500008, it comes out at
    // (0.500008 + 1) / 2 = 0.750004, and monitor 1 at 0.500008 / 2 = 0.250004.
    post(digitiser(kSecond, 32768, 0, true));
    post(digitiser(kFirst, 32768, 0, true));
    settleRecords();
    QList<TuioDatagram> frames = theReceiver->drain(from);
    QCOMPARE(frames.size(), 2);
    // Monitor 2 is the right half of the target's range, monitor 1 the left one.
    const float half = normalised(32768);
    QCOMPARE(setPosition(frames.at(0)).value(0), float(double(half + 1.0f) / 2.0));
    QVERIFY(qAbs(setPosition(frames.at(0)).value(0) - 0.75f) < 0.0001f);
    QCOMPARE(setPosition(frames.at(1)).value(0), float(double(half) / 2.0));
    post(digitiser(kSecond, 32768, 0, false));
    post(digitiser(kFirst, 32768, 0, false));

    // A device alone on its target keeps its whole range.
    TuioReceiver own;
    setGlobal(kTuioOwnHosts, "1");
    setDevice(kFirst, kTuioPort, QString::number(theReceiver->port()));
    setDevice(kSecond, kTuioPort, QString::number(own.port()));
    restartServers();
    // sentinel() returns the index of its own datagram, so the test's frames start one after it.
    from = own.sentinel() + 1;
    post(digitiser(kSecond, 32768, 0, true));
    settleRecords();
    frames = own.drain(from);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(setPosition(frames.at(0)).value(0), half);
    post(digitiser(kSecond, 32768, 0, false));
    settleRecords();
    // The servers must stop sending to the local receiver before it goes out of scope.
    theCore->routing().stopTUIOServers();
}

void TestTuioDaemon::perDisplayTargets()
{
    TuioReceiver second;
    setGlobal(kTuioOwnHosts, "1");
    setDevice(kFirst, kTuioPort, QString::number(theReceiver->port()));
    setDevice(kSecond, kTuioPort, QString::number(second.port()));
    setDevice(kSecond, kTuioServerEnabled, "0");
    restartServers();
    // Every device's target has a server, enabled or not.
    QCOMPARE(theCore->routing().statusText(), QString("Multiple TUIO servers running"));
    const int fromSecond = second.sentinel() + 1;
    const int from = theReceiver->count();
    // A complete down, move and lift on the disabled display must reach neither receiver. The
    // touch on kFirst that follows shows that records do get through, and its single frame that
    // nothing of kSecond went to the other target.
    post(digitiser(kSecond, 1000, 1000, true));
    post(digitiser(kSecond, 2000, 1000, true));
    post(digitiser(kSecond, 2000, 1000, false));
    post(digitiser(kFirst, 4000, 1000, true));
    settleRecords();
    QCOMPARE(second.drain(fromSecond).size(), 0);
    const QList<TuioDatagram> first = theReceiver->drain(from);
    QCOMPARE(first.size(), 1);
    QCOMPARE(setPosition(first.at(0)).value(0), normalised(4000));
    post(digitiser(kFirst, 4000, 1000, false));
    settleRecords();
    theCore->routing().stopTUIOServers();
}

void TestTuioDaemon::storedSettings_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("stored"); // a null string: nothing stored
    QTest::addColumn<QVariant>("expected");

    // Text that is not a number reads as 0, while an empty text counts as unset and gives the
    // default 3333.
    QTest::newRow("port not a number") << QByteArray(kTuioPort) << uint(PrefTypeInt) << 0 << "abc" << QVariant(0);
    QTest::newRow("port empty") << QByteArray(kTuioPort) << uint(PrefTypeInt) << 0 << "" << QVariant(3333);
    // init() has stored a global port, yet kSecond reads 3333: getPref does not fall back from a
    // device to the global value.
    QTest::newRow("port unset") << QByteArray(kTuioPort) << uint(PrefTypeInt) << int(kSecond) << QString()
                                << QVariant(3333);
    QTest::newRow("device port") << QByteArray(kTuioPort) << uint(PrefTypeInt) << int(kFirst) << "4001"
                                 << QVariant(4001);
    QTest::newRow("host unset") << QByteArray(kTuioHost) << uint(PrefTypeString) << 0 << QString()
                                << QVariant("127.0.0.1");
    QTest::newRow("host") << QByteArray(kTuioHost) << uint(PrefTypeString) << 0 << "localhost" << QVariant("localhost");
    // A number other than zero, such as 2, is true. The word counts only in lower case, so "TRUE"
    // reads as false.
    QTest::newRow("bool 2") << QByteArray(kTuioHideCursor) << uint(PrefTypeBool) << 0 << "2" << QVariant(true);
    QTest::newRow("bool TRUE") << QByteArray(kTuioHideCursor) << uint(PrefTypeBool) << 0 << "TRUE" << QVariant(false);
    QTest::newRow("bool true") << QByteArray(kTuioHideCursor) << uint(PrefTypeBool) << 0 << "true" << QVariant(true);
    QTest::newRow("bool false") << QByteArray(kTuioShowIcon) << uint(PrefTypeBool) << 0 << "false" << QVariant(false);
    QTest::newRow("bool unset") << QByteArray(kTuioShowIcon) << uint(PrefTypeBool) << 0 << QString() << QVariant(true);
    QTest::newRow("list with empty items") << QByteArray(kTuioNoMouseApps) << uint(PrefTypeList) << 0 << "A//B/"
                                           << QVariant(QStringList{"A", "B"});
    QTest::newRow("list unset") << QByteArray(kTuioNoMouseApps) << uint(PrefTypeList) << 0 << QString()
                                << QVariant(QStringList());
    QTest::newRow("unknown type") << QByteArray(kTuioPort) << 9u << 0 << "1" << QVariant();
}

void TestTuioDaemon::storedSettings()
{
    QFETCH(QByteArray, key);
    QFETCH(uint, type);
    QFETCH(int, device);
    QFETCH(QString, stored);
    QFETCH(QVariant, expected);

    // Tests for null, not for empty: the "port empty" row has to store its empty text.
    if (!stored.isNull())
        setDevice(static_cast<unsigned char>(device), key.constData(), stored);
    QCOMPARE(getPref(key.constData(), type, uint(device)), expected);

    // What setPref writes reads back the same.
    if (type != 9 && expected.isValid()) {
        // Rows with nothing stored take part as well: their default is written and must read back
        // as the same value.
        setPref(key.constData(), expected, type, uint(device));
        QCOMPARE(getPref(key.constData(), type, uint(device)), expected);
    }
}

void TestTuioDaemon::commandLineOverridesEveryScope()
{
    setGlobal(kTuioPort, "3400");
    setDevice(kFirst, kTuioPort, "3401");
    setPrefOverride(kTuioPort, 4000);
    QVERIFY(hasPrefOverride(kTuioPort));
    QCOMPARE(getPref(kTuioPort, PrefTypeInt, 0).toInt(), 4000);
    QCOMPARE(getPref(kTuioPort, PrefTypeInt, kFirst).toInt(), 4000);
    QCOMPARE(getPref(kTuioPort, PrefTypeInt, kSecond).toInt(), 4000);
    // The driver's values stay as they are.
    char text[16] = {};
    // Reads through the driver's API, because getPref would return the override.
    QVERIFY(HXApiGetSetting(0, kTuioPort, text, sizeof text));
    QCOMPARE(QByteArray(text), QByteArray("3400"));
    QVERIFY(HXApiGetSetting(kFirst, kTuioPort, text, sizeof text));
    QCOMPARE(QByteArray(text), QByteArray("3401"));
    clearPrefOverrides();
    QCOMPARE(getPref(kTuioPort, PrefTypeInt, kFirst).toInt(), 3401);
}

void TestTuioDaemon::configurationRecordsReload_data()
{
    QTest::addColumn<int>("subKind");
    for (int subKind : {_ConfigSettingsChanged, _ConfigUtilsUnload, _ConfigDeviceStatus, _ConfigAutoconfigure,
                        _ConfigClientsChanged, _ConfigScreenMask, _ConfigCalibrate})
        QTest::newRow(qPrintable(QString::number(subKind))) << subKind;
}

// Divide x is on in the app while the driver no longer stores it (a removal announces nothing):
// only a reload makes the next touch on monitor 2 come out unshifted.
void TestTuioDaemon::configurationRecordsReload()
{
    QFETCH(int, subKind);

    setGlobal(kTuioDivideX, "1");
    restartServers();
    // Removed only after restartServers(), so the app has already loaded the value 1 and keeps it
    // until it reloads.
    QVERIFY(HXApiRemove(0, kTuioDivideX));
    _PointerEvent notice = pointerrecords::record(_EventTypeConfiguration, 0);
    notice._pe._configEvent.subKind = uint16_t(subKind);
    const int from = theReceiver->count();
    post(notice);
    // At x = 0 the two outcomes are far apart: with the old setting monitor 2 gives (0 + 1) / 2 =
    // 0.5, after a reload 0.0. The notice is posted first, so it is handled before the touch.
    post(digitiser(kSecond, 0, 0, true));
    settleRecords();
    const QList<TuioDatagram> frames = theReceiver->drain(from);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(setPosition(frames.at(0)).value(0), 0.0f);
    post(digitiser(kSecond, 0, 0, false));
    settleRecords();
}

void TestTuioDaemon::deactivatedTouchesAreDropped()
{
    MouseEmulation& emulation = theCore->mouseEmulation();
    emulation.deactivateApp();
    post(digitiser(kFirst, 1000, 1000, true, 9));
    // The touch-down must be handled while the app is still inactive. Without this wait it could
    // reach the driver thread after activateApp() and be accepted.
    settleRecords();
    emulation.activateApp();
    theReceiver->sentinel();
    // The touch-down was never seen: this move is the contact's first report.
    const int from = theReceiver->count();
    post(digitiser(kFirst, 3000, 1000, true, 9));
    settleRecords();
    const QList<TuioDatagram> frames = theReceiver->drain(from);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0).alive().size(), 1);
    // Skips "set", the session id, x and y. Had the touch-down at 1000 been kept, the move to 3000
    // would carry a velocity.
    QCOMPARE(frames.at(0).sets().value(0).arguments.mid(4), (QVariantList{0.0f, 0.0f, 0.0f}));
    post(digitiser(kFirst, 3000, 1000, false, 9));
    settleRecords();
}

void TestTuioDaemon::unloadEndsTheApp()
{
    post(pointerrecords::record(_EventTypeUnload, 0));
    // The quit call comes some time after the record was posted, so the check is repeated while
    // events are processed.
    QTRY_VERIFY(theController->calls.contains("quit"));
}

// The Q_OBJECT class is defined in a source file, so its moc output has to be included below the
// class.
QTEST_MAIN(TestTuioDaemon)
#include "tst_tuiodaemon.moc"
