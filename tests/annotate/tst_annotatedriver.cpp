// The annotation tool against the real daemon: which canvas each device draws on, what each
// contact does (stroke, tap, press-and-hold, palette click, nothing), the pen's pressure and
// invert switch, the driver's mouse posting as other clients' records show it, device-status
// records, and the preferences and device queries read through the driver.

#include "apitest.h"
#include "penreport.h"
#include "platformfakes.h"
#include "pointerrecords.h"
#include "probeclient.h"
#include "virtualdaemon.h"

#include "annotatetest.h"

#include "annotate/annotateprefs.h"
#include "annotate/applicationmanager.h"
#include "annotate/devicequeries.h"
#include "annotate/driverlink.h"
#include "annotate/qtpaintwidget.h"
#include "annotate/qtpaintwindow.h"
#include "annotate/qtpalettewindow.h"
#include "annotate/stylusarbitration.h"

#include "vornapi.h"

#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace vornannotate;
using annotatetest::paintedPixels;

namespace {
// Connection ids in the daemon's database: initTestCase inserts rows 7 and 8 and binds them to
// monitors 1 and 2. A change here must also be made in the SQL there.
const unsigned char kTouch = 7; // monitor 1
const unsigned char kPen = 8;   // monitor 2
// Groups of four numbers, left:top:bottom:right with inclusive edges. Group 0 is the primary
// screen, group 1 is monitor 1 and group 2 is monitor 2, so 1920:0:1079:3839 is a 1920 × 1080
// screen that starts at x 1920.
const QString kMetrics = QStringLiteral("0:0:1079:1919:0:0:1079:1919:1920:0:1079:3839");

// The calibrated coordinate that lands on the pixel of a 1920 × 1080 monitor.
unsigned int calibrated(int pixel, int extent)
{
    // Rounded up so that a truncating conversion back does not end one pixel short: 600 of 1920
    // gives 20490.36, hence 20491, which maps back to 600.02; 20490 would map to 599.99. The
    // extent must be above 1, or the division is by zero.
    return unsigned(std::ceil(pixel * 65535.0 / (extent - 1)));
}

using Pen = PenReport;

// One posted mouse event as "type x,y" (the type of MacEventType).
QStringList postsOf(const QList<QuartzEvent>& events)
{
    // In the expected lists 5 is a move, 1 the left button down, 6 a drag and 2 the button up, so
    // a press at (600, 500) reads "1 600,500".
    QStringList posts;
    for (const QuartzEvent& event : events)
        posts << QStringLiteral("%1 %2,%3").arg(event.type).arg(event.location.x()).arg(event.location.y());
    return posts;
}

// Warnings and debug lines of the tool, as its message handler would print them.
QStringList& messages()
{
    // Local to the function, so the list exists by the time the first message arrives. Tests look
    // at it after settle(), and init() empties it.
    static QStringList lines;
    return lines;
}

// Qt calls the handler on whichever thread logs, hence the mutex around the append. Nothing is
// passed on, so while this is installed a qWarning() ends up in messages() and not in the test
// output.
void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    messages() << message;
}
} // namespace

// The test functions share one daemon, one running tool and its canvases. init() resets the
// switches, paint, posts and messages, but not driver settings: a function that changes a monitor
// binding has to restore it and wait for the canvas to return.
class TestAnnotateDriver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // QtTest calls this before every test function and again before every data row, so rows start
    // without the paint or posts of the row before.
    void init();

    void eachDeviceDrawsOnItsOwnMonitor();
    void aDeviceBoundToNoMonitor_data();
    void aDeviceBoundToNoMonitor();
    void contacts_data();
    void contacts();
    void secondFingerDrawsWhileTheFirstWaits();
    void paletteContactsClick();
    void annotatingOffLeavesContactsToTheDriver();
    void calibratingRecordsAreIgnored();
    void invertedPenDraws();
    void deviceStatusLevels();
    void preferences_data();
    void preferences();
    void deviceQueries();
    // QtTest runs the slots in the order they are declared, so the daemon is restarted after the
    // other functions are done with it.
    void aRestartedDaemonIsToldAgain();

private:
    // A touch through the daemon's pipeline, at a calibrated position of the device.
    void inject(int x, int y, bool down, unsigned stylus = 0)
    {
        // A QVERIFY in a helper returns from the helper only. The calling test goes on, although
        // the failure is recorded.
        QVERIFY(HXApiInjectTouch(kTouch, calibrated(x, 1920), calibrated(y, 1080), stylus, down ? 1 : 0));
    }
    // A touch record of the device at an exact pixel of its monitor, as the daemon hands it on.
    void touch(int x, int y, bool down, unsigned stylus = 0)
    {
        // Bypasses the calibration that inject() goes through, so movements of a few pixels arrive
        // exactly as written. That matters to the tests of the tap distance.
        _PointerEvent record = pointerrecords::record(_EventTypeDigitiserEvent, kTouch);
        record.stylus = quint8(stylus);
        auto& digitiser = record._pe._digitiserEvent;
        // The record states the contact's condition and not a change: repeated records with the
        // tip set are moves, and the first one without it is the lift.
        digitiser.contactStatus = down ? _DigitiserTip : 0;
        digitiser.digitiserType = _DigitiserTypeTouch;
        digitiser.x = int(x / 1920.0 * 65535);
        digitiser.y = int(y / 1080.0 * 65535);
        // Screen pixels, equal to pixels of the device's monitor only because monitor 1 starts at
        // (0, 0). A device on monitor 2 would need 1920 added to x.
        digitiser.sx = x;
        digitiser.sy = y;
        QVERIFY(HXApiPostPointerEvent(&record));
    }
    void pen(const Pen& pen) { QVERIFY(HXApiPostPacketBytes(kPen, pen.packetText().constData())); }
    // Returns once the tool has handled every record the daemon sent before, and the main
    // thread what that scheduled.
    void settle();
    QtPaintWidget* canvas(int monitor) const
    {
        // value() yields a null pointer for a monitor without a window, so canvas() doubles as the
        // test for whether a window exists. Windows come and go with the settings, so fetch the
        // canvas again after a change and do not keep the pointer.
        QtPaintWindow* window = ApplicationManager::get()->paintWindows().value(monitor);
        return window ? window->paintWidget() : nullptr;
    }
    void clearCanvases();
    // The mousePortOff byte of the next digitiser record of the touch device the probe sees.
    int nextMousePortOff();

    std::unique_ptr<DaemonProcess> theDaemon;
    // A second client of the daemon. It shows what programs other than the tool receive, above all
    // the mousePortOff byte.
    ProbeClient theProbe;
    FakeDisplayList theScreens;
    // Declared after the fake it points to. Members are destroyed in reverse order, so the guard
    // goes first even if cleanupTestCase did not get as far as resetting it.
    std::unique_ptr<ScopedPlatformFake<DisplayList>> theScreenGuard;
    RecordingSyntheticInput theInput;
    std::unique_ptr<ScopedPlatformFake<SyntheticInput>> theInputGuard;
};

void TestAnnotateDriver::initTestCase()
{
    qInstallMessageHandler(&capture);
    QString error;
    // The rows have to be in the database when the daemon starts. The monitor_* settings let it
    // turn calibrated positions into screen points: device 7 from x 0, device 8 from x 1920.
    theDaemon = startVirtualDaemon({"insert into vorn_connection (id, id_vorn_controller, connection_key) "
                                    "values (7, 2, 'virtual.a'), (8, 2, 'virtual.b')",
                                    // Where the daemon puts the devices' screen points.
                                    "insert into vorn_setting (name, value, id_vorn_connection, is_int) values "
                                    "('monitor_left', '0', 7, 1), ('monitor_top', '0', 7, 1), "
                                    "('monitor_width', '1920', 7, 1), ('monitor_height', '1080', 7, 1), "
                                    "('monitor_left', '1920', 8, 1), ('monitor_top', '0', 8, 1), "
                                    "('monitor_width', '1920', 8, 1), ('monitor_height', '1080', 8, 1)"},
                                   hidfixtures::Pen().descriptor, &error);
    QVERIFY2(theDaemon, qPrintable(error));
    QVERIFY(theProbe.start(theDaemon->port()));
    QVERIFY(theProbe.registerEvents(_EventTypeDigitiserEvent, "0"));

    DisplayInfo first;
    first.geometry = QRect(0, 0, 1920, 1080);
    first.primary = true;
    DisplayInfo second;
    second.geometry = QRect(1920, 0, 1920, 1080);
    theScreens.list = {first, second};
    // Both fakes are in place before the tool starts, so it sees these two screens and not those
    // of the host, and its mouse events are recorded instead of moving the real pointer.
    theScreenGuard.reset(new ScopedPlatformFake<DisplayList>(&theScreens));
    theInputGuard.reset(new ScopedPlatformFake<SyntheticInput>(&theInput));

    ApplicationManager::get()->initializeApplication();
    // Registration finishes some time after initializeApplication() returns, and the settings
    // below are meant to reach a registered tool.
    QTRY_VERIFY_WITH_TIMEOUT(driverLinkFlags().registeredWithDriver, 15000);
    // A contact that stays put this many milliseconds turns into a press-and-hold. Tests of taps
    // and strokes therefore send their records without pausing in between.
    pressTimer().setInterval(150);
    QVERIFY(HXApiSetSetting(0, "monitorsetupmetrics", kMetrics.toUtf8().constData(), 1));
    QVERIFY(HXApiSetSettingFromInt(kTouch, "monitor_number", 1, 1));
    QVERIFY(HXApiSetSettingFromInt(kPen, "monitor_number", 2, 1));
    // A canvas needs both a monitor's metrics and a device bound to that monitor. The tool learns
    // of the three settings through the daemon, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(canvas(1) && canvas(2), 15000);
    QCOMPARE(ApplicationManager::get()->allPaletteWindows().size(), 1);
}

void TestAnnotateDriver::cleanupTestCase()
{
    // The tool shuts down first, while the fakes and the daemon it uses still exist. The message
    // handler goes last, so messages from the shutdown are still captured.
    ApplicationManager::get()->deinitializeApplication();
    theInputGuard.reset();
    theScreenGuard.reset();
    theProbe.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
    qInstallMessageHandler(nullptr);
}

void TestAnnotateDriver::init()
{
    vornSetAnnotateActive(true);
    vornSetMouseEnabled(true);
    // Settling comes before the clearing: a late record from the previous function could otherwise
    // still paint or post after everything had been emptied.
    settle();
    clearCanvases();
    theInput.clearPosted();
    messages().clear();
}

void TestAnnotateDriver::settle()
{
    // The sink receives a sound record posted behind everything sent so far. Records arrive in
    // order, so once the marker is here the earlier ones have been delivered.
    apitest::RecordSink marker;
    QCOMPARE(HXApiRegisterEvent(0, marker.context(), _EventTypeSound, &apitest::RecordSink::callback), 1);
    const _PointerEvent record = pointerrecords::record(_EventTypeSound, 0);
    QVERIFY(HXApiPostPointerEvent(&record));
    // The result is kept and checked only after unregistering. A failing QVERIFY at this point
    // would leave the function with the callback still pointing at the destroyed sink.
    const bool arrived = marker.waitForCount(1, 10000);
    HXApiUnregisterEventContext(marker.context());
    QVERIFY(arrived);
    // Delivers what the record handlers queued for the main thread. It does not wait for timers,
    // so results that depend on one are still polled with QTRY.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

void TestAnnotateDriver::clearCanvases()
{
    for (QtPaintWidget* widget : ApplicationManager::get()->allPaintWidgets())
        widget->clear();
}

int TestAnnotateDriver::nextMousePortOff()
{
    // Taken before the injection, so the search skips older records that carry the previous state
    // of the switch.
    const int from = theProbe.records().size();
    // Stylus 5 keeps this contact apart from those of the tests, and the lift leaves no contact
    // open. With the mouse disabled it may still paint, so callers that inspect the canvas clear
    // it afterwards.
    inject(1500, 900, true, 5);
    inject(1500, 900, false, 5);
    const int index = theProbe.waitForRecord([](const _PointerEvent& r) {
        return r.type == _EventTypeDigitiserEvent && r.hDevice == kTouch;
    }, 10000, from);
    // On a timeout -1 is returned, which matches neither 0 nor 1 and so fails the caller's
    // comparison.
    return index < 0 ? -1 : theProbe.records().at(index).mousePortOff;
}

void TestAnnotateDriver::eachDeviceDrawsOnItsOwnMonitor()
{
    vornSetMouseEnabled(false); // every contact on the canvas draws at once
    QCOMPARE(nextMousePortOff(), 1);
    settle();
    clearCanvases();
    inject(600, 500, true);
    inject(900, 500, true);
    inject(900, 500, false);
    Pen p;
    p.tip = true;
    p.x = 10000;
    p.y = 30000;
    pen(p);
    p.x = 20000;
    pen(p);
    p.tip = false;
    pen(p);
    settle();
    QImage first = canvas(1)->picture();
    QImage second = canvas(2)->picture();
    QVERIFY(first.pixelColor(750, 500).alpha() > 0);
    QCOMPARE(second.pixelColor(750, 500).alpha(), 0);
    // The pen's record carries a pressure, but a virtual device's maximum is 0: full width.
    const int row = int(30000 / 65535.0 * 1080);
    // The middle of the pen's line from 10000 to 20000, away from its ends: column 439 and row 494
    // of the second canvas.
    const int column = int(15000 / 65535.0 * 1920);
    double width = 0; // the paint a column of the line holds, at the pen's alpha
    // Adding up alpha over 40 rows counts partly covered edge pixels by their share. A 5 px line
    // at alpha 128 adds up to about 2.5, and dividing by 128/255 gives 5 again. The line must be
    // thinner than this window.
    for (int y = row - 20; y < row + 20; ++y)
        width += second.pixelColor(column, y).alphaF();
    width /= canvas(2)->alpha() / 255.0;
    QVERIFY2(qAbs(width - ApplicationManager::get()->currentLineWidth()) < 0.5, qPrintable(QString::number(width)));
    QCOMPARE(first.pixelColor(column, row).alpha(), 0);
    QVERIFY(theInput.quartzEvents().isEmpty());
}

void TestAnnotateDriver::aDeviceBoundToNoMonitor_data()
{
    QTest::addColumn<QString>("metrics");
    QTest::addColumn<QString>("monitor"); // the touch device's "monitor_number"; empty: none
    QTest::addColumn<QList<int>>("canvases");
    QTest::addColumn<int>("drawnOn");
    // Group 0, the primary screen, is monitor 2 here: the pen's canvas serves both devices.
    const QString primarySecond = QStringLiteral("1920:0:1079:3839:0:0:1079:1919:1920:0:1079:3839");
    QTest::newRow("new device, monitor 0: on the primary screen") << kMetrics << "0" << QList<int>{1, 2} << 1;
    QTest::newRow("no monitor setting: the same") << kMetrics << "" << QList<int>{1, 2} << 1;
    QTest::newRow("a monitor below 1, which the driver takes as 0: the same")
        << kMetrics << "-1" << QList<int>{1, 2} << 1;
    // Group 0 now has the bounds of monitor 2, so both devices draw there. No device needs monitor
    // 1 any more, and its window disappears.
    QTest::newRow("the primary screen second: the canvas already there")
        << primarySecond << "0" << QList<int>{2} << 2;
}

// The driver puts the touches of a device bound to no monitor on the primary screen (group 0 of
// the layout): the strokes go there too, on that monitor's one canvas.
void TestAnnotateDriver::aDeviceBoundToNoMonitor()
{
    QFETCH(QString, metrics);
    QFETCH(QString, monitor);
    QFETCH(QList<int>, canvases);
    QFETCH(int, drawnOn);
    // Bound again however the row ends, as the other functions expect it.
    const auto rebind = qScopeGuard([this] {
        // Runs on every way out, including a failed QVERIFY. A failure in here is only reported as
        // a warning, since a QVERIFY would just leave the lambda.
        HXApiSetSettingFromInt(kTouch, "monitor_number", 1, 1);
        HXApiSetSetting(0, "monitorsetupmetrics", kMetrics.toUtf8().constData(), 1);
        if (!QTest::qWaitFor([this] { return canvas(1) && canvas(2); }, 10000))
            qWarning("the touch device's canvas did not come back");
    });
    vornSetMouseEnabled(false);
    if (monitor.isEmpty())
        QVERIFY(HXApiRemove(kTouch, "monitor_number"));
    else
        QVERIFY(HXApiSetSetting(kTouch, "monitor_number", monitor.toUtf8().constData(), 1));
    // Written after the monitor number because HXApiRemove sends no change notice: it is this
    // write that can make the tool look at its devices again.
    QVERIFY(HXApiSetSetting(0, "monitorsetupmetrics", metrics.toUtf8().constData(), 1));
    settle();
    QCOMPARE(ApplicationManager::get()->paintWindows().keys(), canvases);
    // Having no monitor of its own does not make a device count as disconnected, unlike a monitor
    // number without a metrics group, which deviceQueries() covers.
    QCOMPARE(vornConnectedDevices(), (QList<unsigned char>{kTouch, kPen}));
    clearCanvases();
    touch(600, 500, true);
    touch(900, 500, true);
    touch(900, 500, false);
    settle();
    // Checks both directions: paint on the expected canvas and none on the other one.
    for (int shown : canvases)
        QCOMPARE(paintedPixels(canvas(shown)->picture()) > 0, shown == drawnOn);
    QVERIFY(!messages().contains("Warning: trying to draw for VORN device that does not have a painting window"));
}

void TestAnnotateDriver::contacts_data()
{
    QTest::addColumn<QList<QPoint>>("path"); // touch-down, moves, then the lift at the last point
    QTest::addColumn<int>("holdMs");         // before the lift
    QTest::addColumn<QStringList>("posts");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("tap: a click at the first point")
        << QList<QPoint>{{600, 500}, {602, 501}} << 0 << QStringList{"5 600,500", "1 600,500", "2 600,500"} << false;
    QTest::newRow("6 px: a stroke") << QList<QPoint>{{600, 500}, {603, 500}, {606, 500}} << 0 << QStringList() << true;
    // The straight distance from the first point is 5 px. The two axes added would make 7, more
    // than the 6 px that start a stroke in the row above, so the row fails if they are summed.
    QTest::newRow("3 and 4 px: still waiting, a tap")
        << QList<QPoint>{{600, 500}, {603, 504}} << 0 << QStringList{"5 600,500", "1 600,500", "2 600,500"} << false;
    // The 40 px step comes after the hold has begun, so it drags with the button down and draws
    // nothing.
    QTest::newRow("held: move, down, drags, up")
        << QList<QPoint>{{600, 500}, {640, 520}} << 400
        << QStringList{"5 600,500", "1 600,500", "6 640,520", "2 640,520"} << false;
}

void TestAnnotateDriver::contacts()
{
    QFETCH(QList<QPoint>, path);
    QFETCH(int, holdMs);
    touch(path.first().x(), path.first().y(), true);
    // holdMs only says whether to hold; its value is not used as a delay. Waiting for the two
    // posts is the reliable sign that the hold has begun, and a move sent earlier would start a
    // stroke instead.
    if (holdMs > 0) {
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(theInput.quartzEvents().size(), 2, 10000); // the hold: move and down
    }
    for (const QPoint& point : path.mid(1))
        touch(point.x(), point.y(), true);
    touch(path.last().x(), path.last().y(), false);
    settle();
    QFETCH(QStringList, posts);
    QFETCH(bool, drawn);
    const QStringList expected = posts;
    QTRY_COMPARE_WITH_TIMEOUT(postsOf(theInput.quartzEvents()), expected, 10000);
    const QImage picture = canvas(1)->picture();
    QCOMPARE(paintedPixels(picture) > 0, drawn);
    // At the default width of 5 the line's end reaches about 2.5 px left of x 600 and covers 598.
    // A stroke begun only at the second point, 603, would leave that pixel empty.
    if (QTest::currentDataTag() == QByteArray("6 px: a stroke")) {
        // It starts at the first point and passes every point.
        QVERIFY(picture.pixelColor(598, 500).alpha() > 0);
        QVERIFY(picture.pixelColor(604, 500).alpha() > 0);
    }
}

void TestAnnotateDriver::secondFingerDrawsWhileTheFirstWaits()
{
    touch(600, 500, true, 0);
    touch(800, 300, true, 1);
    touch(900, 300, true, 1);
    touch(900, 300, false, 1);
    settle();
    QImage picture = canvas(1)->picture();
    QVERIFY(picture.pixelColor(850, 300).alpha() > 0);
    // The first contact has neither moved nor been lifted, so it is undecided and must not have
    // left a dot.
    QCOMPARE(picture.pixelColor(600, 500).alpha(), 0);
    touch(600, 500, false, 0);
    settle();
    // The lift turns the waiting contact into a tap at its own point. The list holds nothing from
    // the second finger, whose contact was a stroke.
    QTRY_COMPARE_WITH_TIMEOUT(postsOf(theInput.quartzEvents()), (QStringList{"5 600,500", "1 600,500", "2 600,500"}),
                              10000);
}

void TestAnnotateDriver::paletteContactsClick()
{
    QtPaletteWindow* palette = *ApplicationManager::get()->allPaletteWindows().begin();
    QTRY_VERIFY(palette->isVisible());
    // The palette reports global coordinates, which touch() can take as they are because monitor 1
    // starts at (0, 0).
    const QPoint inside = palette->frameGeometry().center();
    touch(inside.x(), inside.y(), true, 0);
    touch(inside.x(), inside.y() + 10, true, 0);
    touch(inside.x(), inside.y() + 10, true, 1); // a second contact there while the first clicks
    touch(inside.x(), inside.y() + 10, false, 1);
    touch(inside.x(), inside.y() + 10, false, 0);
    settle();
    const QList<QuartzEvent> events = theInput.quartzEvents();
    // One press, one drag and one release, all from the first contact: the second adds nothing
    // while the first holds the button. On the palette the press comes at once, without the
    // leading move that a tap on the canvas posts.
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.at(0).type, int(MacEventType::LeftMouseDown));
    QCOMPARE(events.at(1).type, int(MacEventType::LeftMouseDragged));
    QCOMPARE(events.at(2).type, int(MacEventType::LeftMouseUp));
    QCOMPARE(paintedPixels(canvas(1)->picture()), 0);
}

void TestAnnotateDriver::annotatingOffLeavesContactsToTheDriver()
{
    vornSetAnnotateActive(false);
    QCOMPARE(prefGetSetting(QStringLiteral("annotate_enabled"), PrefTypeBool).toBool(), false);
    // With the byte at 0 the driver posts the mouse itself. The tool must then stay out even over
    // its palette, or each contact would click twice.
    QCOMPARE(nextMousePortOff(), 0);
    touch(600, 500, true);
    touch(700, 500, true);
    touch(700, 500, false);
    QtPaletteWindow* palette = *ApplicationManager::get()->allPaletteWindows().begin();
    const QPoint inside = palette->frameGeometry().center();
    touch(inside.x(), inside.y(), true);
    touch(inside.x(), inside.y(), false);
    settle();
    QCOMPARE(paintedPixels(canvas(1)->picture()), 0);
    QVERIFY(theInput.quartzEvents().isEmpty());
    vornSetAnnotateActive(true);
    QCOMPARE(nextMousePortOff(), 1);
}

void TestAnnotateDriver::calibratingRecordsAreIgnored()
{
    vornSetMouseEnabled(false);
    _PointerEvent record = pointerrecords::record(_EventTypeDigitiserEvent, kTouch);
    record.stylus = 9;
    record.calibrating = 1;
    record._pe._digitiserEvent.contactStatus = _DigitiserTip;
    record._pe._digitiserEvent.digitiserType = _DigitiserTypeTouch;
    record._pe._digitiserEvent.x = 32768;
    record._pe._digitiserEvent.y = 32768;
    record._pe._digitiserEvent.sx = 960;
    record._pe._digitiserEvent.sy = 540;
    QVERIFY(HXApiPostPointerEvent(&record));
    settle();
    QCOMPARE(paintedPixels(canvas(1)->picture()), 0);
    QCOMPARE(vornNumberOfTouches(), 0);
    // The same record again with only this flag changed, which shows that the flag alone kept it
    // from drawing before.
    record.calibrating = 0;
    QVERIFY(HXApiPostPointerEvent(&record));
    settle();
    QVERIFY(paintedPixels(canvas(1)->picture()) > 0);
    // Lifted so that stylus 9 does not stay in the tool's count of touches for the functions that
    // follow.
    record._pe._digitiserEvent.contactStatus = 0;
    QVERIFY(HXApiPostPointerEvent(&record));
    settle();
    QCOMPARE(vornNumberOfTouches(), 0);
}

void TestAnnotateDriver::invertedPenDraws()
{
    vornSetMouseEnabled(false);
    Pen p;
    p.tip = true;
    p.invert = true;
    pen(p);
    p.x = 9000;
    pen(p);
    p.tip = false;
    pen(p);
    settle();
    // An inverted pen paints like an upright one; the switch does not turn the stroke into an
    // eraser.
    QVERIFY(paintedPixels(canvas(2)->picture()) > 0);
}

void TestAnnotateDriver::deviceStatusLevels()
{
    // Removing a setting sends no change notice: the pen's monitor is gone, its window not yet.
    QVERIFY(HXApiRemove(kPen, "monitor_number"));
    settle();
    QVERIFY(canvas(2));
    _PointerEvent status = pointerrecords::record(_EventTypeConfiguration, 0);
    status._pe._configEvent.subKind = _ConfigDeviceStatus;
    // Level 2 must not make the tool read its configuration again. The stale window of monitor 2
    // shows this: it would vanish on a reread, as it does with level 0 below.
    status._pe._configEvent.level = 2;
    QVERIFY(HXApiPostPointerEvent(&status));
    settle();
    QVERIFY(canvas(2));
    QVERIFY(!messages().contains("VORN configuration changed"));
    status._pe._configEvent.level = 0;
    QVERIFY(HXApiPostPointerEvent(&status));
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(!canvas(2), 10000);
    QVERIFY(messages().contains("Removing paint window for monitor: 2"));
    QVERIFY(HXApiSetSettingFromInt(kPen, "monitor_number", 2, 1));
    QTRY_VERIFY_WITH_TIMEOUT(canvas(2), 10000);
}

void TestAnnotateDriver::preferences_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored"); // empty: removed
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    const QString enabled = QStringLiteral("annotate_enabled");
    QTest::newRow("bool: true") << enabled << "true" << int(PrefTypeBool) << QVariant(true);
    QTest::newRow("bool: 1") << enabled << "1" << int(PrefTypeBool) << QVariant(true);
    // Any number other than 0 counts as true, while a word other than "true" counts as false.
    QTest::newRow("bool: 7") << enabled << "7" << int(PrefTypeBool) << QVariant(true);
    QTest::newRow("bool: false") << enabled << "false" << int(PrefTypeBool) << QVariant(false);
    QTest::newRow("bool: 0") << enabled << "0" << int(PrefTypeBool) << QVariant(false);
    QTest::newRow("bool: a word") << enabled << "yes" << int(PrefTypeBool) << QVariant(false);
    QTest::newRow("bool: absent gives the default") << enabled << "" << int(PrefTypeBool) << QVariant(true);
    const QString position = QStringLiteral("annotate_window_position_3");
    QTest::newRow("point") << position << "10,20" << int(PrefTypePoint) << QVariant(QPoint(10, 20));
    // A malformed point is replaced by the default as a whole: "1,2,3" gives (100, 100) and not
    // (1, 2).
    QTest::newRow("point: one number") << position << "10" << int(PrefTypePoint) << QVariant(QPoint(100, 100));
    QTest::newRow("point: three numbers") << position << "1,2,3" << int(PrefTypePoint) << QVariant(QPoint(100, 100));
    QTest::newRow("point: a word") << position << "1,x" << int(PrefTypePoint) << QVariant(QPoint(100, 100));
    const QString colour = QStringLiteral("annotate_current_color");
    QTest::newRow("colour") << colour << "#ff0000" << int(PrefTypeColor) << QVariant(QColor(Qt::red));
    QTest::newRow("colour: no name") << colour << "nocolour" << int(PrefTypeColor) << QVariant(QColor(Qt::blue));
    const QString width = QStringLiteral("annotate_current_line_width");
    // Widths are stored as integers in units of 1/65536, so 5.5 is written as 360448.
    QTest::newRow("fixed point") << width << QString::number(int(5.5 * 65536)) << int(PrefTypeDouble) << QVariant(5.5);
    QTest::newRow("fixed point: default 5") << width << "" << int(PrefTypeDouble) << QVariant(5.0);
    const QString path = QStringLiteral("annotate_capture_path");
    QTest::newRow("text in UTF-8") << path << QStringLiteral("/tmp/Bilder ä") << int(PrefTypeString)
                                   << QVariant(QStringLiteral("/tmp/Bilder ä"));
}

void TestAnnotateDriver::preferences()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    // The result is not checked, because the key may not exist to begin with.
    if (stored.isEmpty())
        HXApiRemove(0, key.toUtf8().constData());
    else
        QVERIFY(HXApiSetSetting(0, key.toUtf8().constData(), stored.toUtf8().constData(), 1));
    // The suffix _3 is the palette's number: annotate_window_position_3 is read as
    // annotate_window_position of palette 3. Keys without it stay unchanged and take the plain
    // reader.
    const QString base = key.endsWith(QLatin1String("_3")) ? key.chopped(2) : key;
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    const QVariant read = key == base ? prefGetSetting(key, PrefType(type)) : prefPaletteGetSetting(3, base, PrefType(type));
    QCOMPARE(read, expected);
    HXApiRemove(0, key.toUtf8().constData());
}

void TestAnnotateDriver::deviceQueries()
{
    QCOMPARE(vornDisplayBounds(1), QRect(0, 0, 1920, 1080));
    QCOMPARE(vornDisplayBounds(2), QRect(1920, 0, 1920, 1080));
    // The metrics hold groups 0 to 2, so monitor 3 has none. A number out of range gives a null
    // rectangle.
    QVERIFY(vornDisplayBounds(3).isNull());
    QVERIFY(vornDisplayBounds(-1).isNull());
    QCOMPARE(vornConnectedDevices(), (QList<unsigned char>{kTouch, kPen}));
    QCOMPARE(vornDeviceCachedDisplayBounds(kPen), QRect(1920, 0, 1920, 1080));

    // Palette ids: empty parts dropped; the set written back in any order.
    QVERIFY(HXApiSetSetting(0, "annotate_palette_ids", "3,,1", 1));
    QCOMPARE(prefGetOpenPaletteIds(), (QSet<unsigned>{1, 3}));
    // An empty set has to read back as empty, and not as a set containing id 0.
    prefSetOpenPaletteIds({});
    QCOMPARE(prefGetOpenPaletteIds(), QSet<unsigned>());
    prefSetOpenPaletteIds({1});

    // A device whose monitor has no metrics group is not connected for the tool.
    QVERIFY(HXApiSetSettingFromInt(kPen, "monitor_number", 3, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!canvas(2), 10000);
    QCOMPARE(vornConnectedDevices(), QList<unsigned char>{kTouch});
    QVERIFY(HXApiSetSettingFromInt(kPen, "monitor_number", 2, 1));
    QTRY_VERIFY_WITH_TIMEOUT(canvas(2), 10000);
    QVERIFY(!defaultValueForPrefLabel(QStringLiteral("annotate_nothing")).isValid());
}

// The daemon keeps the tool's name and mouse-port switch per connection: a restarted one learns
// both again, or touches would move the pointer while the tool draws them.
void TestAnnotateDriver::aRestartedDaemonIsToldAgain()
{
    QCOMPARE(nextMousePortOff(), 1);
    theProbe.stop();
    QVERIFY(theDaemon->stop());
    QTRY_VERIFY_WITH_TIMEOUT(!HXApiIsDriverConnected(), 10000);
    QVERIFY(theDaemon->start());
    QVERIFY(theProbe.start(theDaemon->port()));
    QVERIFY(theProbe.registerEvents(_EventTypeDigitiserEvent, "0"));
    QTRY_VERIFY_WITH_TIMEOUT(HXApiIsDriverConnected(), 20000);
    settle();
    // The connection is back before the tool has necessarily repeated its switch. Each retry
    // injects a fresh contact, so the byte read is a current one.
    QTRY_COMPARE_WITH_TIMEOUT(nextMousePortOff(), 1, 10000);
    // Asks about the tool's name without registering the probe under it. The refusal "Already
    // Running" shows that the restarted daemon knows the tool again.
    const QStringList asking{"program=" + registrationName(), "registerasrunning=n", "failifrunning=y",
                             "signalrunningapps=n", "value=0"};
    QCOMPARE(theProbe.call("registerprogram", asking).error, QString("Already Running"));
}

// Creates the QApplication that the tool's windows need. The class is defined in a .cpp file, so
// its moc output has to be included after it.
QTEST_MAIN(TestAnnotateDriver)
#include "tst_annotatedriver.moc"
