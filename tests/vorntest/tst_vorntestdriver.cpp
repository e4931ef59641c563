// The test tool against the real daemon: injected touches and posted pen packets drawn and
// logged, the pen's switches, erasing and hovering, calibrating records, gesture and unload
// records, the switch to TUIO mode, the mouse-port switch as other clients' records show it,
// and the full-screen test of a device on its monitor.

#include "apitest.h"
#include "penreport.h"
#include "platformfakes.h"
#include "pointerrecords.h"
#include "probeclient.h"
#include "virtualdaemon.h"
#include "vorntesttest.h"

#include "vorn-test/driverlink.h"
#include "vorn-test/driverstate.h"
#include "vorn-test/qtpaintwidget.h"
#include "vorn-test/vorntest.h"

#include "vornapi.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using namespace vorntest;
using namespace vorntesttest;

namespace {
const unsigned char kTested = 2; // on the second screen
const unsigned char kTouch = 7;
const unsigned char kPen = 8;

const QRect kFirstScreen(0, 0, 1280, 800);
const QRect kSecondScreen(1280, 0, 1024, 768);

using Pen = PenReport;

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

QString normalised(const _PointerEvent& record)
{
    return number(record._pe._digitiserEvent.x / 65535.0) + ' ' + number(record._pe._digitiserEvent.y / 65535.0);
}

bool digitiserOf(const _PointerEvent& record, unsigned char device)
{
    return record.type == _EventTypeDigitiserEvent && record.hDevice == device;
}

// Where a window was moved to, frame included.
class Moves : public QObject
{
public:
    QList<QPoint> seen;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move)
            seen << static_cast<QWidget*>(watched)->pos();
        return false;
    }
};

// Every pixel of the canvas that holds paint.
int paintedPixels(const QImage& canvas)
{
    int painted = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x)
            painted += canvas.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    }
    return painted;
}
} // namespace

class TestVorntestDriver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void touchesAreStrokes();
    void penSwitchesAndErasing();
    void penWithoutPressure();
    void calibratingRecordsAreIgnored();
    void gestureRecords();
    void unloadEndsTheProgram_data();
    void unloadEndsTheProgram();
    void tuioModeLiftsEveryDriverContact();
    void mousePortSwitch();
    void screenOfADevice_data();
    void screenOfADevice();
    void deviceTestOpensFullScreen();
    void aRestartedDaemonIsToldAgain();

private:
    // The mousePortOff byte of a touch injected into the touch device, as the probe sees it; -1
    // when none came.
    int mousePortOffOfATouch();
    // Opens the window and waits until the tool has registered with the driver.
    bool open(const CommandLineArguments& arguments = CommandLineArguments());
    // The digitiser records of the device from the probe's record `from` on, once count are there.
    QList<_PointerEvent> probeRecords(unsigned char device, int from, int count);
    void post(const _PointerEvent& record) { QVERIFY(HXApiPostPointerEvent(&record)); }
    void waitForLines(int count) { QTRY_COMPARE_WITH_TIMEOUT(logCount(), count, 10000); }
    // Returns once the tool has drawn and logged every record the daemon sent it before.
    void settle();

    std::unique_ptr<DaemonProcess> theDaemon;
    ProbeClient theProbe;
    FakeDisplayList theScreens;
    std::unique_ptr<ScopedPlatformFake<DisplayList>> theScreenGuard;
    std::unique_ptr<VORNTest> theWindow;
};

void TestVorntestDriver::initTestCase()
{
    QString error;
    theDaemon = startVirtualDaemon({"insert into vorn_connection (id, id_vorn_controller, connection_key) "
                                    "values (2, 2, 'virtual.t'), (7, 2, 'virtual.a'), (8, 2, 'virtual.b')",
                                    "insert into vorn_setting (name, value, id_vorn_connection, is_int) "
                                    "values ('monitor_number', '2', 2, 1)"},
                                   hidfixtures::Pen().descriptor, &error);
    QVERIFY2(theDaemon, qPrintable(error));
    QVERIFY(theProbe.start(theDaemon->port()));
    QVERIFY(theProbe.registerEvents(_EventTypeDigitiserEvent, "0"));

    DisplayInfo first;
    first.geometry = kFirstScreen;
    first.primary = true;
    DisplayInfo second;
    second.geometry = kSecondScreen;
    theScreens.list = {first, second};
    theScreenGuard.reset(new ScopedPlatformFake<DisplayList>(&theScreens));

    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    VORNTest::setTuioPort(probe.localPort());
    showLogWindow(nullptr);
}

void TestVorntestDriver::cleanupTestCase()
{
    theWindow.reset();
    theScreenGuard.reset();
    theProbe.stop();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestVorntestDriver::init()
{
    logWindow()->clearLog();
    logWindow()->findChild<QCheckBox*>("logMovementCheckBox")->setChecked(true);
}

void TestVorntestDriver::cleanup()
{
    theWindow.reset();
}

bool TestVorntestDriver::open(const CommandLineArguments& arguments)
{
    theWindow.reset(new VORNTest(arguments));
    // Both registrations are made in one main-thread step that sets this first.
    return QTest::qWaitFor([] { return driverState().registeredWithDriver; }, 15000);
}

QList<_PointerEvent> TestVorntestDriver::probeRecords(unsigned char device, int from, int count)
{
    QList<_PointerEvent> found;
    for (int at = from; found.size() < count;) {
        const int index = theProbe.waitForRecord([device](const _PointerEvent& r) { return digitiserOf(r, device); },
                                                 10000, at);
        if (index < 0)
            break;
        found << theProbe.records().at(index);
        at = index + 1;
    }
    return found;
}

void TestVorntestDriver::settle()
{
    // The library hands records to its callbacks one after the other on one thread: once the
    // test's own callback has a record of a type the tool does not take, the tool has handled
    // what came before it.
    apitest::RecordSink marker;
    QCOMPARE(HXApiRegisterEvent(0, marker.context(), _EventTypeSound, &apitest::RecordSink::callback), 1);
    post(pointerrecords::record(_EventTypeSound, 0));
    const bool arrived = marker.waitForCount(1, 10000);
    HXApiUnregisterEventContext(marker.context());
    QVERIFY(arrived);
    QCoreApplication::sendPostedEvents();
}

void TestVorntestDriver::touchesAreStrokes()
{
    QVERIFY(open());
    VORNTest& window = *theWindow;
    QtPaintWidget* paint = window.paintWidget();
    const int from = theProbe.records().size();
    QVERIFY(HXApiInjectTouch(kTouch, 1000, 2000, 0, 1));
    QTRY_COMPARE_WITH_TIMEOUT(paint->shownLabels(), QStringList{"VORN device 7 touch 1"}, 10000);
    QVERIFY(HXApiInjectTouch(kTouch, 20000, 2000, 0, 1));
    QVERIFY(HXApiInjectTouch(kTouch, 40000, 30000, 0, 1));
    QVERIFY(HXApiInjectTouch(kTouch, 40000, 30000, 0, 0));
    waitForLines(4);
    const QList<_PointerEvent> records = probeRecords(kTouch, from, 4);
    QCOMPARE(records.size(), 4);
    const QStringList lines = logTexts();
    QCOMPARE(lines.at(0), "VORN device 7 stylus 0 DOWN at coordinates ( " + normalised(records.at(0)) + " )");
    QVERIFY2(lines.at(1).startsWith("VORN device 7 stylus 0 MOVE to coordinates ( " + normalised(records.at(1)) + " ), delta: "),
             qPrintable(lines.at(1)));
    QVERIFY(lines.at(2).startsWith("VORN device 7 stylus 0 MOVE to coordinates ( " + normalised(records.at(2)) + " )"));
    QCOMPARE(lines.at(3), QString("VORN device 7 stylus 0 UP"));
    QVERIFY(paint->shownLabels().isEmpty());
    // One stroke through the three points, in the first touch colour.
    const auto pixel = [paint](const _PointerEvent& record) {
        return QPoint(int(record._pe._digitiserEvent.x / 65535.0 * paint->width()),
                      int(record._pe._digitiserEvent.y / 65535.0 * paint->height()));
    };
    const QPoint first = pixel(records.at(0));
    const QPoint second = pixel(records.at(1));
    QCOMPARE(paint->canvas().pixelColor((first + second) / 2), QtPaintWidget::kTouchColours.at(0));

    // Another source key on the device: the next number.
    QVERIFY(HXApiInjectTouch(kTouch, 9000, 9000, 1, 1));
    QTRY_COMPARE_WITH_TIMEOUT(paint->shownLabels(), QStringList{"VORN device 7 touch 2"}, 10000);
    QVERIFY(HXApiInjectTouch(kTouch, 9000, 9000, 1, 0));
    waitForLines(6);
    QVERIFY(logTexts(4).at(0).startsWith("VORN device 7 stylus 1 DOWN"));
    QCOMPARE(logTexts(4).at(1), QString("VORN device 7 stylus 1 UP"));
}

void TestVorntestDriver::penSwitchesAndErasing()
{
    QVERIFY(open());
    VORNTest& window = *theWindow;
    QtPaintWidget* paint = window.paintWidget();
    auto send = [](const Pen& pen) { QVERIFY(HXApiPostPacketBytes(kPen, pen.packetText().constData())); };
    const int from = theProbe.records().size();
    Pen pen;
    send(pen); // hovering
    pen.invert = pen.barrel = true;
    send(pen);
    send(pen); // no change: no line
    pen.barrel = false;
    send(pen);
    QTRY_COMPARE_WITH_TIMEOUT(logCount(), 3, 10000);
    QCOMPARE(logTexts(), (QStringList{"VORN device 8 stylus 0 invert switch is now: 1",
                                      "VORN device 8 stylus 0 barrel switch is now: 1",
                                      "VORN device 8 stylus 0 barrel switch is now: 0"}));
    // Hovering draws nothing.
    QCOMPARE(probeRecords(kPen, from, 4).size(), 4);
    settle();
    QCOMPARE(logCount(), 3);
    QVERIFY(paint->shownLabels().isEmpty());
    QCOMPARE(paintedPixels(paint->canvas()), 0);

    // Turned over and touching: an eraser through what was drawn.
    paint->paintLine(QPointF(0, paint->height() / 2.0), QPointF(paint->width(), paint->height() / 2.0),
                     paint->height(), Qt::red);
    const int down = theProbe.records().size();
    pen.tip = true;
    pen.x = 2000;
    send(pen);
    QTRY_COMPARE_WITH_TIMEOUT(paint->shownLabels(), QStringList{"VORN device 8 inverted pen 1"}, 10000);
    pen.x = 12000;
    send(pen);
    pen.tip = false;
    send(pen);
    waitForLines(6);
    QVERIFY(logTexts(3).at(0).startsWith("VORN device 8 stylus 0 DOWN at coordinates"));
    QCOMPARE(logTexts(3).at(2), QString("VORN device 8 stylus 0 UP"));
    const QList<_PointerEvent> records = probeRecords(kPen, down, 2);
    QCOMPARE(records.size(), 2);
    const double y = records.at(0)._pe._digitiserEvent.y / 65535.0 * paint->height();
    const double x = (records.at(0)._pe._digitiserEvent.x + records.at(1)._pe._digitiserEvent.x) / 2 / 65535.0 * paint->width();
    QCOMPARE(paint->canvas().pixelColor(int(x), int(y)).alpha(), 0);
    QCOMPARE(paint->canvas().pixelColor(int(x), int(y) + 20), QColor(Qt::red));
}

// The daemon's virtual devices report a maximum pressure of 0: the pen draws as a touch does,
// width 4 and no pressure label, whatever its records carry.
void TestVorntestDriver::penWithoutPressure()
{
    QVERIFY(open());
    VORNTest& window = *theWindow;
    QtPaintWidget* paint = window.paintWidget();
    int maxZ = -1;
    QVERIFY(HXApiGetMaxZ(kPen, &maxZ));
    QCOMPARE(maxZ, 0);
    const int from = theProbe.records().size();
    Pen pen;
    pen.tip = true;
    pen.x = 2000;
    pen.y = 7500;
    QVERIFY(HXApiPostPacketBytes(kPen, pen.packetText().constData()));
    QTRY_COMPARE_WITH_TIMEOUT(paint->shownLabels(), QStringList{"VORN device 8 pen 1"}, 10000);
    pen.x = 18000;
    QVERIFY(HXApiPostPacketBytes(kPen, pen.packetText().constData()));
    waitForLines(2);
    const QList<_PointerEvent> records = probeRecords(kPen, from, 2);
    QCOMPARE(records.size(), 2);
    QCOMPARE(int(records.at(1)._pe._digitiserEvent.y), int(records.at(0)._pe._digitiserEvent.y));
    QCOMPARE(logTexts().at(0), "VORN device 8 stylus 0 DOWN at coordinates ( " + normalised(records.at(0)) + " )");
    const int y = int(records.at(0)._pe._digitiserEvent.y / 65535.0 * paint->height());
    const int x = int((records.at(0)._pe._digitiserEvent.x + records.at(1)._pe._digitiserEvent.x) / 2 / 65535.0 * paint->width());
    QVERIFY(qAbs(columnCoverage(paint->canvas(), x, y - 10, y + 10) - 4) < 0.3);
    pen.tip = false;
    QVERIFY(HXApiPostPacketBytes(kPen, pen.packetText().constData()));
    waitForLines(3);
}

void TestVorntestDriver::calibratingRecordsAreIgnored()
{
    QVERIFY(open());
    VORNTest& window = *theWindow;
    _PointerEvent record = pointerrecords::record(_EventTypeDigitiserEvent, kTouch);
    record.stylus = 9;
    record.calibrating = 1;
    record._pe._digitiserEvent.contactStatus = _DigitiserTip;
    record._pe._digitiserEvent.digitiserType = _DigitiserTypeTouch;
    record._pe._digitiserEvent.x = 32768;
    record._pe._digitiserEvent.y = 32768;
    post(record);
    // Another digitiser type is dropped as well.
    _PointerEvent unknown = record;
    unknown.calibrating = 0;
    unknown._pe._digitiserEvent.digitiserType = 3;
    post(unknown);
    record.calibrating = 0;
    post(record);
    settle();
    QCOMPARE(logTexts(), QStringList{"VORN device 7 stylus 0 DOWN at coordinates ( 0.500008 0.500008 )"});
    QCOMPARE(window.paintWidget()->shownLabels(), QStringList{"VORN device 7 touch 1"});
}

void TestVorntestDriver::gestureRecords()
{
    QVERIFY(open());
    VORNTest& window = *theWindow;
    _PointerEvent record = pointerrecords::record(_EventTypeGesture, 1);
    record._pe._gestureEvent = gesture(7, 4);
    post(record);
    QTRY_COMPARE_WITH_TIMEOUT(window.paintWidget()->gestureText(), QString("Current gesture for device 1: Tap"), 10000);
    QCOMPARE(logTexts(), QStringList{"VORN device 1 gesture event type: 7 phase: 4"});
}

void TestVorntestDriver::unloadEndsTheProgram_data()
{
    QTest::addColumn<bool>("tuio");
    QTest::newRow("driver mode") << false;
    QTest::newRow("TUIO mode") << true;
}

void TestVorntestDriver::unloadEndsTheProgram()
{
    QFETCH(bool, tuio);
    CommandLineArguments arguments;
    arguments.driverEvents = !tuio;
    arguments.tuioEvents = tuio;
    QVERIFY(open(arguments));
    post(pointerrecords::record(_EventTypeUnload, 0));
    QCOMPARE(runEventLoop(), 0);
}

// Switching to TUIO mode lifts every contact the tool has numbered since, also those already
// lifted; records that come while in TUIO mode are dropped.
void TestVorntestDriver::tuioModeLiftsEveryDriverContact()
{
    QVERIFY(open());
    VORNTest& window = *theWindow;
    QVERIFY(HXApiInjectTouch(kTouch, 1000, 1000, 0, 1));
    QVERIFY(HXApiInjectTouch(kTouch, 3000, 3000, 1, 1));
    QVERIFY(HXApiInjectTouch(kTouch, 3000, 3000, 1, 0));
    waitForLines(3);
    window.findChild<QAction*>("actionTUIOInterface")->trigger();
    waitForLines(5);
    QCOMPARE(logTexts(3), (QStringList{"VORN device 7 stylus 0 UP", "VORN device 7 stylus 1 UP"}));
    QVERIFY(window.paintWidget()->shownLabels().isEmpty());

    const int from = theProbe.records().size();
    QVERIFY(HXApiInjectTouch(kTouch, 5000, 5000, 0, 1));
    QVERIFY(HXApiInjectTouch(kTouch, 5000, 5000, 0, 0));
    // The daemon has sent them to every client once the probe has them.
    QCOMPARE(probeRecords(kTouch, from, 2).size(), 2);
    settle();
    QCOMPARE(logCount(), 5);
    QVERIFY(window.paintWidget()->shownLabels().isEmpty());
}

int TestVorntestDriver::mousePortOffOfATouch()
{
    const int from = theProbe.records().size();
    if (!HXApiInjectTouch(kTouch, 4000, 4000, 3, 1) || !HXApiInjectTouch(kTouch, 4000, 4000, 3, 0))
        return -1;
    const QList<_PointerEvent> records = probeRecords(kTouch, from, 2);
    return records.size() == 2 ? records.at(0).mousePortOff : -1;
}

void TestVorntestDriver::mousePortSwitch()
{
    QVERIFY(open());
    VORNTest& window = *theWindow;
    QAction* enable = window.findChild<QAction*>("actionEnableMouse");
    QCOMPARE(mousePortOffOfATouch(), 0);

    QString title, text;
    answerQuestion(QMessageBox::No, &title, &text);
    enable->trigger();
    QCOMPARE(title, QString("Disable Mouse Port Interface?"));
    QCOMPARE(text, QString("Are you sure you want to disable touches from producing mouse events? You will need another "
                           "pointing device other than your touch device to control the system."));
    QVERIFY(enable->isChecked());
    QCOMPARE(mousePortOffOfATouch(), 0);

    answerQuestion(QMessageBox::Yes);
    enable->trigger();
    QVERIFY(!enable->isChecked());
    QCOMPARE(mousePortOffOfATouch(), 1);
    // Checked again: no question.
    enable->trigger();
    QCOMPARE(mousePortOffOfATouch(), 0);

    answerQuestion(QMessageBox::Yes);
    enable->trigger();
    QCOMPARE(mousePortOffOfATouch(), 1);
    // Closed, the tool leaves the driver posting again: the test's own connection sees it.
    theWindow.reset();
    HXApiOpen();
    QVERIFY(QTest::qWaitFor([] { return HXApiIsDriverConnected() != 0; }, 15000));
    QCOMPARE(mousePortOffOfATouch(), 0);
    HXApiClose();
}

void TestVorntestDriver::screenOfADevice_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("monitor"); // empty: no such setting
    QTest::addColumn<QRect>("screen");
    QTest::newRow("second") << int(kTested) << "2" << kSecondScreen;
    QTest::newRow("first") << int(kTested) << "1" << kFirstScreen;
    QTest::newRow("beyond the last") << int(kTested) << "3" << kFirstScreen;
    QTest::newRow("0: the primary") << int(kTested) << "0" << kFirstScreen;
    QTest::newRow("below 0: the primary") << int(kTested) << "-4" << kFirstScreen;
    QTest::newRow("not a number") << int(kTested) << "left" << kFirstScreen;
    QTest::newRow("unknown device") << 250 << "" << kFirstScreen;
}

void TestVorntestDriver::screenOfADevice()
{
    QFETCH(int, device);
    QFETCH(QString, monitor);
    QFETCH(QRect, screen);
    QVERIFY(open());
    if (!monitor.isEmpty())
        QVERIFY(HXApiSetSetting(quint8(device), "monitor_number", monitor.toUtf8().constData(), 1));
    QCOMPARE(vornGetDeviceScreenGeometry(quint8(device)), screen);
    // The primary screen is the one marked so, wherever it is in the list.
    if (screen == kFirstScreen && monitor != "1" && monitor != "3") {
        FakeDisplayList swapped;
        swapped.list = {theScreens.list.at(1), theScreens.list.at(0)};
        DisplayList::setInstance(&swapped);
        const QRect primary = vornGetDeviceScreenGeometry(quint8(device));
        DisplayList::setInstance(&theScreens);
        QCOMPARE(primary, kFirstScreen);
    }
    QVERIFY(HXApiSetSetting(kTested, "monitor_number", "2", 1));
}

void TestVorntestDriver::deviceTestOpensFullScreen()
{
    CommandLineArguments arguments;
    arguments.deviceHandle = kTested;
    theWindow.reset(new VORNTest(arguments));
    VORNTest& window = *theWindow;
    Moves moves;
    window.installEventFilter(&moves);
    QVERIFY(!window.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(window.isFullScreen(), 15000);
    // Moved onto the device's monitor before it went full screen.
    QCOMPARE(moves.seen.value(0), kSecondScreen.topLeft() + QPoint(50, 50));
    QVERIFY(window.isShowingOnlyPaintWidget());
    QVERIFY(window.paintWidget()->isShowingGrid());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isFullScreen());
    QVERIFY(window.isShowingFullGUI());
    QVERIFY(!window.paintWidget()->isShowingGrid());
}

// The daemon keeps the tool's name and mouse-port switch per connection: a restarted one learns
// both again, or touches would move the pointer although the user switched that off.
void TestVorntestDriver::aRestartedDaemonIsToldAgain()
{
    QVERIFY(open());
    answerQuestion(QMessageBox::Yes);
    theWindow->findChild<QAction*>("actionEnableMouse")->trigger();
    QCOMPARE(mousePortOffOfATouch(), 1);

    theProbe.stop();
    QVERIFY(theDaemon->stop());
    QTRY_VERIFY_WITH_TIMEOUT(!HXApiIsDriverConnected(), 10000);
    QVERIFY(theDaemon->start());
    QVERIFY(theProbe.start(theDaemon->port()));
    QVERIFY(theProbe.registerEvents(_EventTypeDigitiserEvent, "0"));
    QTRY_VERIFY_WITH_TIMEOUT(HXApiIsDriverConnected(), 20000);
    settle();
    QTRY_COMPARE_WITH_TIMEOUT(mousePortOffOfATouch(), 1, 10000);
    const QStringList asking{"program=" + registrationName("vorn-test"), "registerasrunning=n", "failifrunning=y",
                             "signalrunningapps=n", "value=0"};
    QCOMPARE(theProbe.call("registerprogram", asking).error, QString("Already Running"));
}

QTEST_MAIN(TestVorntestDriver)
#include "tst_vorntestdriver.moc"
