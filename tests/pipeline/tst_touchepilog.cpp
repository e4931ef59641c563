// The records of a connection's calibrated reports: positions and notices, inject flags, the
// sample-rate masks, click modes with what is posted to the system, the contact time-out, the
// delta filter, the assisted double click, monitors, the configure reminder, toolbars and
// interactive touch.

#include "pipelinetest.h"
#include "platformfakes.h"

#include "vorn/osxtouch.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

#include <cstring>
#include <linux/input-event-codes.h>

using namespace pipelinetest;

namespace {
// "tip/changed-bit" of every digitiser record.
QStringList TipsAndChanges(const RecordingPipelineOutput& out)
{
    QStringList states;
    for (const _PointerEvent& record : Digitisers(out)) {
        const auto& d = record._pe._digitiserEvent;
        states << QStringLiteral("%1/%2").arg(d.contactStatus & 1).arg(d.statusChanged & 1);
    }
    return states;
}

// The digitiser records of one device.
int DigitisersOf(const RecordingPipelineOutput& out, const Device& device)
{
    int count = 0;
    for (const _PointerEvent& record : Digitisers(out))
        count += record.hDevice == quint8(device.connection->ConnectionId().toInt());
    return count;
}

// Whether a hold of the records has run its whole time (the visual progress record after it).
bool HoldCompleted(const RecordingPipelineOutput& out)
{
    for (const _PointerEvent& record : out.ofType(_EventTypeInteractiveTouch)) {
        const auto& progress = record._pe._interactiveTouchEvent;
        if (progress.neededTicks != 0 && progress.elapsedTicks > progress.neededTicks)
            return true;
    }
    return false;
}

// The daemon's system poster, with a record of what it is asked; never destroyed, as the system
// one is not.
RecordingHidEventPoster& Poster()
{
    static RecordingHidEventPoster* const poster = new RecordingHidEventPoster;
    return *poster;
}

QList<int> PostedTypes()
{
    QList<int> types;
    for (const HidMouseEvent& event : Poster().posted())
        types << event.type;
    return types;
}

QList<quint64> Types(const RecordingPipelineOutput& out)
{
    QList<quint64> types;
    for (const _PointerEvent& record : out.records)
        types << record.type;
    return types;
}

enum : int { Down = HidMouseEvent::LeftMouseDown, Up = HidMouseEvent::LeftMouseUp, Moved = HidMouseEvent::MouseMoved,
             Dragged = HidMouseEvent::LeftMouseDragged };
}

Q_DECLARE_METATYPE(QList<int>)

class TestTouchEpilog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordsOfATap();
    void injectFlags();
    void penAndTouchStatusBits();
    void sampleRates_data();
    void sampleRates();
    void clickModes_data();
    void clickModes();
    void postingWhileClientsAreConnected();
    void systemPoster();
    void touchesMoveTheVirtualPointer();
    void contactTimeout();
    void deltaMode();
    void assistedDoubleClick();
    void deviceOnMonitorTwo();
    void configureReminder();
    void toolbarTouches();
    void toolbarHits_data();
    void toolbarHits();
    void toolbarContactsArePerDevice();
    void interactiveTouchRightClick();
    void interactiveTouchCancels();
    void interactiveTouchWaitsForAStillFinger();
    void interactiveTouchUnderNoise_data();
    void interactiveTouchUnderNoise();
    void interactiveTouchLatched();

private:
    RecordingPipelineOutput theOut;
    std::unique_ptr<ScopedPipelineOutput> theScope;
};

void TestTouchEpilog::initTestCase()
{
    HidEventPoster::setInstance(&Poster());
    Init();
    theScope.reset(new ScopedPipelineOutput(&theOut));
    Connection::SetClickPauseMs(20);
}

void TestTouchEpilog::init()
{
    theOut = RecordingPipelineOutput();
    Poster().clearPosted();
}

void TestTouchEpilog::cleanup()
{
    SetGlobal(QStringLiteral("interactive_touch"), QStringLiteral("0"));
}

void TestTouchEpilog::recordsOfATap()
{
    Device device({"sound.touch=3", "sound.lift=4"});
    device.Tap({1000, 2000}, 3000, 5);
    const QList<quint64> down{_EventTypeXYNoMask, _EventTypeXY, _EventTypeLogicalEvent, _EventTypePhysicalEvent,
                              _EventTypeSound, _EventTypeDigitiserEvent};
    const QList<quint64> move{_EventTypeXYNoMask, _EventTypeXY, _EventTypeDigitiserEvent};
    QCOMPARE(Types(theOut), down + move + down);

    const QList<_PointerEvent>& r = theOut.records;
    for (const _PointerEvent& record : r) {
        QCOMPARE(int(record.hDevice), device.connection->ConnectionId().toInt());
        QCOMPARE(int(record.stylus), 5);
        QCOMPARE(int(record.deviceReport), 1);
        QCOMPARE(int(record.sourceReport), 1);
        QCOMPARE(int(record.sourceEndpoint), 0x81);
        QCOMPARE(int(record.mousePortOff), 0);
    }
    QCOMPARE(int(r[2]._pe._logicalEvent.state), 1);
    QCOMPARE(int(r[3]._pe._physicalEvent.to), 1);
    QCOMPARE(r[4]._pe._soundEvent.sound, 3);
    QCOMPARE(int(r[11]._pe._logicalEvent.state), 0);
    QCOMPARE(r[13]._pe._soundEvent.sound, 4);

    // On a 1920 x 1080 primary monitor.
    const auto& xy = r[1]._pe._xyEvent;
    QCOMPARE(xy.rx, 1000);
    QCOMPARE(xy.cx, qint32(Cal(1000)));
    QCOMPARE(xy.sx, qint32(Cal(1000) * 1919 / 65535));
    QCOMPARE(xy.sy, qint32(Cal(3000) * 1079 / 65535));
    QCOMPARE(xy.ix, qint32(1920 * Cal(1000) / 1920));
    const auto& digitiser = r[5]._pe._digitiserEvent;
    QCOMPARE(int(digitiser.contactStatus), 9);
    QCOMPARE(int(digitiser.statusChanged), 9);
    QCOMPARE(int(digitiser.statusValid), 9);
    QCOMPARE(digitiser.x, xy.cx);
    QCOMPARE(digitiser.sx, xy.sx);
    QCOMPARE(int(digitiser.digitiserType), 4);
    QCOMPARE(int(digitiser.stylusValid), 1);
}

void TestTouchEpilog::injectFlags()
{
    Device device({"sound.touch=7"});
    auto injected = [&](int x, bool touching, quint32 flags) {
        DataEvent event = device.Report(x, 100, touching);
        event.injectFlags = flags;
        device.Send(event);
    };
    // Flags 1: no positions or notices, the sound, and the digitiser record only routed.
    injected(1000, true, 1);
    QCOMPARE(Types(theOut), QList<quint64>{_EventTypeSound});
    QCOMPARE(PostedTypes(), (QList<int>{Down, Dragged}));
    injected(1000, false, 1);
    theOut.clear();
    Poster().clearPosted();

    // Flags 3 move the pointer while a client switched the mouse port off; 0x20 carries the raw
    // position in the digitiser record.
    theOut.mousePortEnabled = false;
    injected(1000, true, 0x27);
    injected(1000, false, 0x27);
    QCOMPARE(PostedTypes(), (QList<int>{Down, Dragged, Up, Moved}));
    const auto d = Digitisers(theOut).first()._pe._digitiserEvent;
    QCOMPARE(int(d.x), 1000);
    QCOMPARE(int(d.ix), 1000);
    QCOMPARE(int(d.iy), 100);
    QCOMPARE(int(Digitisers(theOut).first().mousePortOff), 0);
    // A device report then is not posted, and its records say the port is off.
    Poster().clearPosted();
    theOut.clear();
    device.Tap({1000});
    QVERIFY(PostedTypes().isEmpty());
    QCOMPARE(int(Digitisers(theOut).first().mousePortOff), 1);
}

// The record has one layout for its status, changed and valid bits: a pen's invert in bit 2 and
// eraser in bit 4 (decoded the other way round); a touch carries neither.
void TestTouchEpilog::penAndTouchStatusBits()
{
    Device device;
    DataEvent pen = device.Report(100, 100, true);
    pen.digitiserType = 2;
    pen.contactStatus = 0x0D; // tip, eraser, in range as decoded
    pen.statusValid = 0x0D;
    device.Send(pen);
    DataEvent touch = device.Report(100, 100, true, 1);
    touch.contactStatus = 0x1F;
    touch.statusValid = 0x1F;
    device.Send(touch);
    const QList<_PointerEvent> records = Digitisers(theOut);
    QCOMPARE(int(records[0]._pe._digitiserEvent.contactStatus), 0x19);
    QCOMPARE(int(records[0]._pe._digitiserEvent.statusChanged), 0x19);
    QCOMPARE(int(records[0]._pe._digitiserEvent.statusValid), 0x19);
    QCOMPARE(int(records[1]._pe._digitiserEvent.contactStatus), 0x0B);
    QCOMPARE(int(records[1]._pe._digitiserEvent.statusValid), 0x0B);
    device.Send(device.Report(100, 100, false));
    device.Send(device.Report(100, 100, false, 1));
}

void TestTouchEpilog::sampleRates_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("digitisers"); // of a touch of 21 reports
    const QList<QPair<QString, int>> rates{{"10", 3},  {"20", 5},  {"30", 8},  {"40", 10}, {"50", 12}, {"60", 14},
                                           {"70", 16}, {"80", 18}, {"90", 19}, {"100", 21}, {"", 21},  {"150", 21},
                                           {"5", 21}};
    for (const auto& [rate, count] : rates)
        QTest::newRow(qPrintable(QStringLiteral("rate ") + (rate.isEmpty() ? QStringLiteral("empty") : rate))) << rate << count;
}

void TestTouchEpilog::sampleRates()
{
    QFETCH(QString, rate);
    QFETCH(int, digitisers);
    Device device({"sample_rate=" + rate});
    QList<int> xs;
    for (int i = 0; i < 20; ++i)
        xs << 100 + 10 * i;
    device.Tap(xs);
    QCOMPARE(Digitisers(theOut).size(), digitisers);
    QCOMPARE(theOut.ofType(_EventTypeXY).size(), 21); // positions are not thinned
    QCOMPARE(TipsAndChanges(theOut).first(), QStringLiteral("1/1"));
    QCOMPARE(TipsAndChanges(theOut).last(), QStringLiteral("0/1"));
}

void TestTouchEpilog::clickModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QList<int>>("posted");
    QTest::addColumn<QList<int>>("xs"); // raw x of each routed record
    // A touch-down at x 1000, a move to 2000 and the lift there.
    QTest::newRow("0 click and drag") << "0" << QStringList{"1/1", "1/0", "0/1"} << QList<int>{Down, Dragged, Dragged, Up, Moved}
                                      << QList<int>{1000, 2000, 2000};
    QTest::newRow("1 click at lift") << "1" << QStringList{"0/0", "0/0", "1/1", "0/1"}
                                     << QList<int>{Up, Moved, Moved, Down, Dragged, Up, Moved} << QList<int>{1000, 2000, 2000, 2000};
    QTest::newRow("2 click at touch") << "2" << QStringList{"1/1", "0/1"} << QList<int>{Down, Dragged, Up, Moved}
                                      << QList<int>{1000, 1000};
    QTest::newRow("3 moves only") << "3" << QStringList{"0/1", "0/0", "0/1"} << QList<int>{Up, Moved, Moved, Up, Moved}
                                  << QList<int>{1000, 2000, 2000};
    QTest::newRow("4 nothing") << "4" << QStringList() << QList<int>() << QList<int>();
}

void TestTouchEpilog::clickModes()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, records);
    QFETCH(QList<int>, posted);
    QFETCH(QList<int>, xs);
    Device device({"click_mode=" + mode});
    QElapsedTimer timer;
    timer.start();
    device.Tap({1000, 2000});
    if (mode == QLatin1String("1") || mode == QLatin1String("2"))
        QVERIFY(timer.elapsed() >= Connection::ClickPauseMs());
    QCOMPARE(TipsAndChanges(theOut), records);
    QCOMPARE(PostedTypes(), posted);
    QList<int> routed;
    for (const _PointerEvent& record : Digitisers(theOut))
        routed << qRound(record._pe._digitiserEvent.x * 4095.0 / 65535);
    QCOMPARE(routed, xs);

    // While the calibration tool runs every mode clicks and drags.
    theOut.clear();
    theOut.calibrating = true;
    device.Tap({1000, 2000});
    QCOMPARE(TipsAndChanges(theOut), (QStringList{"1/1", "1/0", "0/1"}));
    QCOMPARE(int(Digitisers(theOut).first().calibrating), 1);
}

// The daemon posts only while no client is connected, apart from finishing its own press.
void TestTouchEpilog::postingWhileClientsAreConnected()
{
    Device device;
    device.Send(1000, 1000, true);
    theOut.anyConnected = true;
    device.Send(1100, 1000, true);
    device.Send(1100, 1000, false);
    device.Tap({1000});
    QCOMPARE(PostedTypes(), (QList<int>{Down, Dragged, Dragged, Up, Moved}));
    QCOMPARE(Digitisers(theOut).size(), 5); // clients get every record
    // Posted at the screen point of the record.
    const HidMouseEvent first = Poster().posted().first();
    QCOMPARE(int(first.x), int(Cal(1000) * 1919 / 65535));
    QCOMPARE(int(first.y), int(Cal(1000) * 1079 / 65535));

    // A user-session client routes the touches of real devices.
    theOut.anyConnected = false;
    Poster().clearPosted();
    SetGlobal(QStringLiteral("toip.routing"), QStringLiteral("127.0.0.1"));
    device.Tap({1000});
    QVERIFY(PostedTypes().isEmpty());
    SetGlobal(QStringLiteral("toip.routing"), QString());
}

namespace {
_PointerEvent DigitiserAt(int sx, int sy, quint8 status, quint8 changed)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.type = _EventTypeDigitiserEvent;
    record._pe._digitiserEvent.sx = sx;
    record._pe._digitiserEvent.sy = sy;
    record._pe._digitiserEvent.contactStatus = status;
    record._pe._digitiserEvent.statusChanged = changed;
    return record;
}
}

void TestTouchEpilog::systemPoster()
{
    QList<UinputEvent> written;
    HidEventPoster::instance().useDevice(std::make_unique<RecordingUinputSink>(&written));
    OSXTouch poster;
    HidEventPoster::instance().useDevice(nullptr);
    QVERIFY(poster.opened);
    // Any changed status bit posts a button event; coordinates are cut to 16 bits.
    poster.PostTouchEvent(DigitiserAt(40000, 10, 9, 9));
    QVERIFY(poster.buttonDown);
    poster.PostTouchEvent(DigitiserAt(20, 10, 8, 1));
    poster.PostTouchEvent(DigitiserAt(20, 10, 0, 8));
    QVERIFY(!poster.buttonDown);
    const QList<HidMouseEvent> posted = Poster().posted();
    QCOMPARE(PostedTypes(), (QList<int>{Down, Dragged, Up, Moved, Up, Moved}));
    QCOMPARE(int(posted.first().x), 40000 - 65536);
    // The classic mode delays the button events only.
    Poster().clearPosted();
    poster.classic = true;
    poster.classicDelayMs = 30;
    QElapsedTimer timer;
    timer.start();
    poster.PostTouchEvent(DigitiserAt(20, 10, 9, 1));
    QVERIFY(timer.elapsed() >= 30);
    // A move without a button event is not held back: not by a delay far longer than any stall.
    poster.classicDelayMs = 10000;
    timer.restart();
    poster.PostTouchEvent(DigitiserAt(20, 10, 9, 0));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(PostedTypes(), (QList<int>{Down, Dragged, Dragged}));

    // Without the device the events are still asked for, and the button state is still followed.
    RecordingHidEventPoster unreachable;
    unreachable.uinputPath = "/nonexistent/uinput";
    HidEventPoster::setInstance(&unreachable);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No virtual pointer"));
    OSXTouch closed;
    QVERIFY(!closed.opened);
    closed.PostTouchEvent(DigitiserAt(1, 1, 9, 1));
    HidEventPoster::setInstance(&Poster());
    QVERIFY(closed.buttonDown);
    QCOMPARE(unreachable.posted(), (QList<HidMouseEvent>{{Down, 1, 1}, {Dragged, 1, 1}}));
}

// On a desktop of two monitors the virtual pointer's range spans both: a touch on the second
// monitor lands on its pixels, not on the first monitor's.
void TestTouchEpilog::touchesMoveTheVirtualPointer()
{
    SetGlobal(QStringLiteral("monitorsetupmetrics"), QStringLiteral("0:0:899:1439:0:0:899:1439:1440:0:1079:3359:0:0:"));
    SetGlobal(QStringLiteral("monitorsetupcount"), QStringLiteral("2"));
    QList<UinputEvent> written;
    HidEventPoster::instance().useDevice(std::make_unique<RecordingUinputSink>(&written));
    Device device({"monitor_number=2", "identified=1"}); // no reminder to configure at the lift
    device.Send(0, 0, true);
    device.Send(4095, 4095, false);
    const QList<UinputEvent> touch = written;
    // A monitor count from a client beyond all reason costs no more than the layout's groups.
    written.clear();
    SetGlobal(QStringLiteral("monitorsetupcount"), QStringLiteral("1000000000000"));
    device.Tap({1000});
    QVERIFY(!written.isEmpty());
    HidEventPoster::instance().useDevice(nullptr);
    SetGlobal(QStringLiteral("monitorsetupmetrics"), QStringLiteral("0:0:1079:1919:0:0:1079:1919:"));
    SetGlobal(QStringLiteral("monitorsetupcount"), QStringLiteral("1"));

    const UinputEvent syn{EV_SYN, SYN_REPORT, 0};
    auto at = [](int x, int y) { return QList<UinputEvent>{{EV_ABS, ABS_X, x}, {EV_ABS, ABS_Y, y}}; };
    // Pixel (1440, 0) of the 3360 x 1080 desktop, then (3359, 1079).
    const QList<UinputEvent> press = at(14044, 0) << syn << UinputEvent{EV_KEY, BTN_LEFT, 1} << syn;
    const QList<UinputEvent> drag = at(14044, 0) << syn;
    const QList<UinputEvent> release = at(32759, 32738) << syn << UinputEvent{EV_KEY, BTN_LEFT, 0} << syn;
    const QList<UinputEvent> move = at(32759, 32738) << syn;
    QCOMPARE(touch, press + drag + release + move);
}

void TestTouchEpilog::contactTimeout()
{
    Device device({"contact_timeout_secs=3"});
    device.Send(1000, 1000, true, 2);
    device.Send(1000, 1000, true, 2);
    // The finger has rested 4 seconds.
    device.connection->BackdateTouchDown(2, 4);
    device.Send(1000, 1000, true, 2);
    device.Send(1010, 1000, true, 2);
    device.Send(1010, 1000, false, 2);
    QCOMPARE(TipsAndChanges(theOut), (QStringList{"1/1", "1/0", "0/1", "0/1"}));
    QCOMPARE(theOut.ofType(_EventTypeXY).size(), 5);
    QVERIFY(device.connection->TimedOutContacts().empty());
}

void TestTouchEpilog::deltaMode()
{
    Device device({"synthesize.delta_mode=1"});
    device.Send(1000, 1000, true);
    device.Send(1000, 1000, true); // unchanged: dropped
    device.Send(1001, 1000, true);
    device.Send(1001, 1000, false); // an edge always passes
    QCOMPARE(TipsAndChanges(theOut), (QStringList{"1/1", "1/0", "0/1"}));
}

void TestTouchEpilog::assistedDoubleClick()
{
    Device device({"assisted_double_click.time_ms=500", "assisted_double_click.width_pixels=10"});
    device.Tap({2000});
    device.Tap({2010}, 2005); // 5 pixels away, within the window
    device.Tap({2400});       // too far
    QList<int> xs;
    for (const _PointerEvent& record : Digitisers(theOut))
        xs << int(record._pe._digitiserEvent.x);
    QCOMPARE(xs, (QList<int>{int(Cal(2000)), int(Cal(2000)), int(Cal(2000)), int(Cal(2000)), int(Cal(2400)), int(Cal(2400))}));
    QCOMPARE(int(Digitisers(theOut)[2]._pe._digitiserEvent.sy), int(Digitisers(theOut)[0]._pe._digitiserEvent.sy));
}

void TestTouchEpilog::deviceOnMonitorTwo()
{
    SetGlobal(QStringLiteral("monitorsetupmetrics"), QStringLiteral("0:0:899:1439:0:0:899:1439:1440:0:1079:3359:0:0:"));
    SetGlobal(QStringLiteral("monitorsetupcount"), QStringLiteral("2"));
    Device device({"monitor_number=2"});
    device.Send(0, 0, true);
    device.Send(4095, 4095, true);
    const QList<_PointerEvent> xy = theOut.ofType(_EventTypeXY);
    QCOMPARE(xy[0]._pe._xyEvent.sx, 1440);
    QCOMPARE(xy[0]._pe._xyEvent.sy, 0);
    QCOMPARE(xy[1]._pe._xyEvent.sx, 3359);
    QCOMPARE(xy[1]._pe._xyEvent.sy, 1079);
    // Beyond the primary monitor's 0..65535.
    QCOMPARE(xy[0]._pe._xyEvent.ix, 65536);
    QCOMPARE(xy[1]._pe._xyEvent.ix, 1440 * 65536 / 1440 + 1920 * 65535 / 1440);
    QCOMPARE(int(xy[0].monitorNumber), 2);

    // A monitor the layout does not have is reported as monitor 1.
    SetGlobal(QStringLiteral("monitorsetupcount"), QStringLiteral("1"));
    device.Send(0, 0, true);
    QCOMPARE(int(theOut.ofType(_EventTypeXY).last().monitorNumber), 1);
    device.Send(0, 0, false);
    SetGlobal(QStringLiteral("monitorsetupmetrics"), QStringLiteral("0:0:1079:1919:0:0:1079:1919:"));
}

void TestTouchEpilog::configureReminder()
{
    Device device;
    SetGlobal(QStringLiteral("autoconfigure"), QStringLiteral("1"));
    Connection::RequestAutoconfigure();
    device.Tap({1000});
    device.Tap({1000});
    QCOMPARE(theOut.configurations, QList<quint16>{_ConfigAutoconfigure});
    QVERIFY(!Connection::AutoconfigureRequested());

    SetGlobal(QStringLiteral("autoconfigure"), QStringLiteral("0"));
    SetGlobal(QStringLiteral("monitorsetupcount"), QStringLiteral("2"));
    device.Tap({1000});
    device.Tap({1000}); // at most once a minute
    QCOMPARE(theOut.statusMessages, (QList<QPair<QString, int>>{{"Please run configure", 1}}));
    SetGlobal(QStringLiteral("monitorsetupcount"), QStringLiteral("1"));
}

void TestTouchEpilog::toolbarTouches()
{
    // Calibrated = raw, so the areas are in raw units.
    Device device({"fixed_scale_x=1", "fixed_scale_y=1", "toolbars.count=1", "toolbar.0.x=0", "toolbar.0.y=0",
                   "toolbar.0.w=1000", "toolbar.0.h=500", "toolbar.0.columns=4", "toolbar.0.rows=2", "toolbar.0.enabled=1"});
    theOut.mousePortEnabled = false;
    device.Send(999, 499, true, 3);
    device.Send(2000, 2000, true, 3); // dragged out: still the toolbar's
    device.Send(2000, 2000, false, 3);
    QCOMPARE(Types(theOut), (QList<quint64>{_EventTypeToolbar, _EventTypeToolbar}));
    const auto& down = theOut.records[0];
    QCOMPARE(int(down._pe._toolbarEvent.id), 0);
    QCOMPARE(int(down._pe._toolbarEvent.col), 3);
    QCOMPARE(int(down._pe._toolbarEvent.row), 1);
    QCOMPARE(int(down._pe._toolbarEvent.touching), 1);
    QCOMPARE(int(down.stylus), 3);
    QCOMPARE(int(down.mousePortOff), 1);
    QCOMPARE(int(down.deviceReport), 1);
    const auto& lift = theOut.records[1]._pe._toolbarEvent;
    QCOMPARE(int(lift.touching), 0);
    QCOMPARE(int(lift.id), -1);
    QCOMPARE(int(lift.row), -1);
    QCOMPARE(int(lift.col), -1);
    QVERIFY(PostedTypes().isEmpty());

    // Down outside, then slid into the area: a normal touch.
    theOut.clear();
    device.Send(1000, 0, true, 3);
    device.Send(500, 200, true, 3);
    device.Send(500, 200, false, 3);
    QVERIFY(theOut.ofType(_EventTypeToolbar).isEmpty());
    QCOMPARE(Digitisers(theOut).size(), 3);
    // While the calibration tool runs toolbars take nothing.
    theOut.clear();
    theOut.calibrating = true;
    device.Tap({10}, 10);
    QVERIFY(theOut.ofType(_EventTypeToolbar).isEmpty());
}

void TestTouchEpilog::toolbarHits_data()
{
    QTest::addColumn<QStringList>("toolbars");
    QTest::addColumn<QPoint>("raw");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    const QStringList area{"toolbar.0.x=0", "toolbar.0.y=0", "toolbar.0.w=1000", "toolbar.0.h=500", "toolbar.0.columns=4",
                           "toolbar.0.rows=2", "toolbar.0.enabled=1"};
    QTest::newRow("inner corner") << area << QPoint(999, 499) << 0 << 3 << 1;
    QTest::newRow("just outside") << area << QPoint(1000, 0) << -1 << -1 << -1;
    QTest::newRow("negative width") << QStringList{"toolbar.0.x=1000", "toolbar.0.y=0", "toolbar.0.w=-1000", "toolbar.0.h=500",
                                                   "toolbar.0.columns=2", "toolbar.0.rows=1", "toolbar.0.enabled=1"}
                                    << QPoint(0, 0) << 0 << 0 << 0;
    QTest::newRow("overlap: the higher index")
        << area + QStringList{"toolbar.1.x=500", "toolbar.1.y=0", "toolbar.1.w=100", "toolbar.1.h=100", "toolbar.1.columns=1",
                              "toolbar.1.rows=1", "toolbar.1.enabled=1"}
        << QPoint(550, 50) << 1 << 0 << 0;
    QTest::newRow("disabled") << QStringList{"toolbar.0.x=0", "toolbar.0.y=0", "toolbar.0.w=1000", "toolbar.0.h=500",
                                             "toolbar.0.enabled=0"}
                              << QPoint(10, 10) << -1 << -1 << -1;
    // Off-screen areas are in raw units: the raw point is 3 x the calibrated one here.
    QTest::newRow("off screen") << QStringList{"toolbar.0.x=3000", "toolbar.0.y=0", "toolbar.0.w=100", "toolbar.0.h=100",
                                               "toolbar.0.columns=2", "toolbar.0.rows=1", "toolbar.0.off_screen=1",
                                               "toolbar.0.enabled=1"}
                                << QPoint(1020, 10) << 0 << 1 << 0;
}

void TestTouchEpilog::toolbarHits()
{
    QFETCH(QStringList, toolbars);
    QFETCH(QPoint, raw);
    QFETCH(int, id);
    QFETCH(int, col);
    QFETCH(int, row);
    const bool offScreen = QTest::currentDataTag() == QByteArray("off screen");
    Device device(toolbars + QStringList{"toolbars.count=2", offScreen ? "fixed_scale_x=0.3333334" : "fixed_scale_x=1",
                                         offScreen ? "fixed_scale_y=0.3333334" : "fixed_scale_y=1"});
    DataEvent down = device.Report(raw.x() * (offScreen ? 3 : 1), raw.y() * (offScreen ? 3 : 1), true);
    device.Send(down);
    const QList<_PointerEvent> records = theOut.ofType(_EventTypeToolbar);
    if (id < 0) {
        QVERIFY(records.isEmpty());
        return;
    }
    QCOMPARE(records.size(), 1);
    QCOMPARE(int(records[0]._pe._toolbarEvent.id), id);
    QCOMPARE(int(records[0]._pe._toolbarEvent.col), col);
    QCOMPARE(int(records[0]._pe._toolbarEvent.row), row);
    QVERIFY(Digitisers(theOut).isEmpty());
    device.Send(device.Report(0, 0, false));
}

// Contact 0 of one device in a toolbar does not swallow contact 0 of another.
void TestTouchEpilog::toolbarContactsArePerDevice()
{
    const QStringList toolbar{"fixed_scale_x=1", "fixed_scale_y=1", "toolbars.count=1", "toolbar.0.w=1000",
                              "toolbar.0.h=1000", "toolbar.0.enabled=1"};
    Device withToolbar(toolbar);
    Device other;
    withToolbar.Send(10, 10, true, 0);
    other.Tap({2000}, 2000, 0);
    QCOMPARE(Digitisers(theOut).size(), 2);
    withToolbar.Send(10, 10, false, 0);
    QCOMPARE(theOut.ofType(_EventTypeToolbar).size(), 2);
}

void TestTouchEpilog::interactiveTouchRightClick()
{
    SetGlobal(QStringLiteral("interactive_touch"), QStringLiteral("1"));
    SetGlobal(QStringLiteral("interactive_touch.time_ms"), QStringLiteral("100")); // 4 ticks
    SetGlobal(QStringLiteral("interactive_touch.visual"), QStringLiteral("1"));
    Device device;
    device.Send(2000, 2000, true, 1);
    QTRY_COMPARE(Digitisers(theOut).size(), 4);
    device.Send(2001, 2000, true, 1); // consumed after the click
    device.Send(2001, 2000, false, 1);

    QList<int> elapsed;
    for (const _PointerEvent& record : theOut.ofType(_EventTypeInteractiveTouch)) {
        elapsed << record._pe._interactiveTouchEvent.elapsedTicks;
        if (record._pe._interactiveTouchEvent.elapsedTicks != 0)
            QCOMPARE(record._pe._interactiveTouchEvent.neededTicks, 4);
        QCOMPARE(int(record.hDevice), device.controller.toInt() & 0xff);
    }
    QCOMPARE(elapsed, (QList<int>{1, 2, 3, 4, 5, 0, 0}));
    QStringList buttons;
    for (const _PointerEvent& record : Digitisers(theOut))
        buttons << QStringLiteral("%1:%2").arg(record._pe._digitiserEvent.contactStatus & 3).arg(record._pe._digitiserEvent.statusChanged);
    // The touch-down, the tip lifted, the right button pressed and released, the real lift.
    QCOMPARE(buttons, (QStringList{"1:9", "0:1", "2:2", "0:2", "0:1"}));
    // The right click is the clients' only: the system saw the press and its lift.
    QCOMPARE(PostedTypes(), (QList<int>{Down, Dragged, Up, Moved}));
    SetGlobal(QStringLiteral("interactive_touch.visual"), QString());
}

// Each case holds a finger still on a second device after the cancelled one began: once that
// one clicks, the cancelled hold would have clicked too.
void TestTouchEpilog::interactiveTouchCancels()
{
    SetGlobal(QStringLiteral("interactive_touch"), QStringLiteral("1"));
    SetGlobal(QStringLiteral("interactive_touch.time_ms"), QStringLiteral("60"));
    Device device;
    Device control;
    auto controlClicks = [&] {
        const int before = DigitisersOf(theOut, control);
        control.Send(6000, 6000, true, 1);
        const bool clicked = QTest::qWaitFor([&] { return DigitisersOf(theOut, control) >= before + 4; }, 15000);
        control.Send(6000, 6000, false, 1);
        return clicked;
    };
    // Moving 1001 units of ix cancels; 1000 does not (2 pixels of 1920 are 68 units).
    const int start = 2000;
    device.Send(start, 2000, true, 1);
    const int ix = Digitisers(theOut).last()._pe._digitiserEvent.ix;
    int far = start;
    while (Cal(far) * 1920 / 1920 - ix <= 1000)
        ++far;
    device.Send(far, 2000, true, 1);
    QVERIFY(controlClicks());
    QCOMPARE(DigitisersOf(theOut, device), 2);
    device.Send(far, 2000, false, 1);

    // A second finger cancels too; pens and contacts the daemon does not post never hold.
    device.Send(start, 2000, true, 1);
    device.Send(start, 2000, true, 2);
    QVERIFY(controlClicks());
    QCOMPARE(DigitisersOf(theOut, device), 5);
    device.Send(start, 2000, false, 1);
    device.Send(start, 2000, false, 2);
    theOut.clear();
    theOut.mousePortEnabled = false;
    device.Send(start, 2000, true, 1);
    // No device can hold now, so there is no click to wait for: the wait is only longer than a
    // hold, and a slow machine can only make the check weaker, never fail it.
    QTest::qWait(150);
    QCOMPARE(Digitisers(theOut).size(), 1);
    device.Send(start, 2000, false, 1);
}

// A finger that keeps moving, however slowly, is not held still: it never becomes a right click,
// while a still finger on a second device, touched down after it, does. Held still again, it
// clicks too.
void TestTouchEpilog::interactiveTouchWaitsForAStillFinger()
{
    SetGlobal(QStringLiteral("interactive_touch"), QStringLiteral("1"));
    SetGlobal(QStringLiteral("interactive_touch.time_ms"), QStringLiteral("200"));
    Device device;
    Device control;
    device.Send(2000, 2000, true, 1);
    control.Send(3000, 3000, true, 1);
    // Back and forth by 20 raw units, 320 calibrated: more than a finger's jitter, less than
    // what cancels a hold.
    int sent = 1;
    QElapsedTimer timer;
    timer.start();
    while (DigitisersOf(theOut, control) < 4 && timer.elapsed() < 15000) {
        device.Send(2000 + (sent % 2) * 20, 2000, true, 1);
        ++sent;
        QTest::qWait(20);
    }
    QCOMPARE(DigitisersOf(theOut, control), 4);
    QCOMPARE(DigitisersOf(theOut, device), sent);
    QTRY_COMPARE_WITH_TIMEOUT(DigitisersOf(theOut, device), sent + 3, 15000);
    device.Send(2000, 2000, false, 1);
    control.Send(3000, 3000, false, 1);
}

void TestTouchEpilog::interactiveTouchUnderNoise_data()
{
    QTest::addColumn<double>("noisePixels"); // on every sample, at random, either way
    QTest::addColumn<double>("pixelsPerSecond");
    QTest::addColumn<bool>("circle");        // a circle of 12 pixels' radius, else a line
    QTest::addColumn<bool>("clicks");
    QTest::newRow("held still: a right click") << 0.0 << 0.0 << false << true;
    QTest::newRow("held with +-2 px of noise: a right click") << 2.0 << 0.0 << false << true;
    QTest::newRow("a slow drag of 10 px/s: none") << 0.0 << 10.0 << false << false;
    QTest::newRow("a slow drag with noise: none") << 2.0 << 10.0 << false << false;
    QTest::newRow("a slow circle of 10 px/s: none") << 0.0 << 10.0 << true << false;
}

// A finger on a controller that reports every 5 ms for 900 ms with the default hold of 500 ms,
// moving from its first sample. Positions follow the clock, not the count of samples, so a slow
// machine sends fewer samples of the same motion. The device's 4096 raw units span the monitor's
// 1920 x 1080 pixels, so a pixel of noise is more units across than along.
void TestTouchEpilog::interactiveTouchUnderNoise()
{
    QFETCH(double, noisePixels);
    QFETCH(double, pixelsPerSecond);
    QFETCH(bool, circle);
    QFETCH(bool, clicks);
    SetGlobal(QStringLiteral("interactive_touch"), QStringLiteral("1"));
    SetGlobal(QStringLiteral("interactive_touch.time_ms"), QString());
    const QPointF rawPerPixel(4096.0 / 1920, 4096.0 / 1080);
    const auto raw = [&](const QPointF& pixels) { return QPointF(pixels.x() * rawPerPixel.x(), pixels.y() * rawPerPixel.y()); };
    const QPointF start(2000, 2000);
    const double radius = 12;
    QRandomGenerator noise(7);
    Device device;
    int sent = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 900) {
        const double travelled = pixelsPerSecond * timer.elapsed() / 1000;
        QPointF at = start;
        if (circle)
            at += raw(radius * QPointF(std::cos(travelled / radius) - 1, std::sin(travelled / radius)));
        else
            at += raw(QPointF(travelled, 0));
        at += raw(noisePixels * QPointF(noise.bounded(2.0) - 1, noise.bounded(2.0) - 1));
        device.Send(int(std::lround(at.x())), int(std::lround(at.y())), true, 1);
        ++sent;
        QTest::qWait(5);
    }
    device.Send(int(start.x()), int(start.y()), false, 1);
    bool rightButton = false;
    for (const _PointerEvent& record : Digitisers(theOut))
        rightButton = rightButton || (record._pe._digitiserEvent.contactStatus & _DigitiserBarrel);
    QCOMPARE(rightButton, clicks);
}

void TestTouchEpilog::interactiveTouchLatched()
{
    SetGlobal(QStringLiteral("interactive_touch"), QStringLiteral("1"));
    SetGlobal(QStringLiteral("interactive_touch.time_ms"), QStringLiteral("50"));
    SetGlobal(QStringLiteral("interactive_touch.latched"), QStringLiteral("1"));
    SetGlobal(QStringLiteral("interactive_touch.visual"), QStringLiteral("1"));
    Device device;
    device.Send(2000, 2000, true, 1);
    QTRY_VERIFY_WITH_TIMEOUT(HoldCompleted(theOut), 15000);
    QCOMPARE(Digitisers(theOut).size(), 1); // nothing until the lift
    device.Send(2000, 2000, false, 1);
    QStringList buttons;
    for (const _PointerEvent& record : Digitisers(theOut))
        buttons << QStringLiteral("%1:%2").arg(record._pe._digitiserEvent.contactStatus & 3).arg(record._pe._digitiserEvent.statusChanged);
    // The right click, the lift with its status bytes cleared, then the real lift.
    QCOMPARE(buttons, (QStringList{"1:9", "0:1", "2:2", "0:2", "0:0", "0:1"}));
    SetGlobal(QStringLiteral("interactive_touch.latched"), QString());
    SetGlobal(QStringLiteral("interactive_touch.visual"), QString());
}

QTEST_GUILESS_MAIN(TestTouchEpilog)
#include "tst_touchepilog.moc"
