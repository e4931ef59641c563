// Monitor identification in-process against the real daemon on desktops of one or two 1920 ×
// 1080 screens: the segment maps, when dialogs are shown and what they write, the on-target test,
// shared segments, Escape, and the implicit calibration that identification and
// configure.invokes_calibrate choose.

#include "calibratefixture.h"
#include "platformfakes.h"

#include "calibrate/callback.h"
#include "calibrate/calibraterun.h"
#include "calibrate/exitcode.h"
#include "calibrate/identifydlg.h"

#include "vornapi.h"

#include <QFrame>
#include <QLabel>
#include <QtTest>

using namespace calibratetest;
using calibrate::Callback;
using calibrate::IdentifyDlg;
using calibrate::SegmentArea;

// Lets SegmentArea be the type of a test data column. The macro specialises a Qt template, so it
// stands at global scope and ahead of the first addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(SegmentArea)

namespace {
// One text serves both as monitorsetupmetrics and as the stamp of a device. A device whose stamp
// equals the current setting counts as identified for this layout; the tests write "an older
// layout" to make a stamp stale.
const QString kLayout = QStringLiteral("0:0:1079:1919:0:0:1079:1919:1920:0:1079:3839:");
const QString kStamp = QStringLiteral("monitorsetupmetrics_when_identified");
// kUnplugged is left out on purpose and added where a test sets up or checks the settings of a
// device that is not connected.
const QList<unsigned char> kConnected{kFirst, kSecond, kThird};

// Takes a dialog and returns a bool, as a DialogScript step does, so tests can pass it straight to
// then().
bool Next(QDialog& dialog)
{
    return ClickButton(dialog, "theBtnNext");
}

// The calibrated y of the target label's centre, as the on-target test counts it.
int TargetHeight(QDialog& dialog)
{
    const QLabel* label = dialog.findChild<QLabel*>(QStringLiteral("theTargetLabel"));
    const int h = dialog.height();
    // The distance is measured from the bottom and then taken from 65535, because the division
    // cuts off and the direction matters. With h = 1080 and the centre at 540, 540 * 65535 / 1080
    // is cut to 32767 and the result is 32768, where counting from the top would give 32767. One
    // unit is enough to upset the limit rows of onTarget(). The 64-bit product cannot overflow for
    // large heights.
    return 65535 - int(qint64(h - label->y() - label->height() / 2) * 65535 / h);
}
}

// Most tests call IdentifyDlg::Identify() directly and answer its dialogs from a DialogScript; the
// last two go through calibrate::RunJobs() to see what follows identification. Results are read
// from the daemon's settings and from the static members of IdentifyDlg, which init() has to reset
// because they outlive a run.
class TestIdentifyDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void segmentMaps_data();
    void segmentMaps();
    void oneScreenWithoutSegmentsNeedsNoDialog_data();
    void oneScreenWithoutSegmentsNeedsNoDialog();
    void twoScreens_data();
    void twoScreens();
    void segmentsOfTheSecondScreen();
    void onTarget_data();
    void onTarget();
    void sharedSegmentWaitsForNext();
    void altXPressesNext();
    void escapeStopsTheRun();
    void implicitCalibration_data();
    void implicitCalibration();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    FakeDisplayList theDesktop;
    std::unique_ptr<ScopedPlatformFake<DisplayList>> theDesktopFake;
};

void TestIdentifyDlg::initTestCase()
{
    theDaemon = StartDaemon();
    QVERIFY(theDaemon);
    // The list is still empty here. The fake gets the address of theDesktop, so init() and the
    // tests can change the screens later without installing it again.
    theDesktopFake = std::make_unique<ScopedPlatformFake<DisplayList>>(&theDesktop);
}

void TestIdentifyDlg::init()
{
    theDesktop.list = Screens({QSize(1920, 1080)});
    Callback::theSampleMs = 20;
    IdentifyDlg::theForegroundMs = 10;
    calibrate::exitCode = calibrate::kExitDone;
    IdentifyDlg::theForceCalibration = false;
    // Without this a device touched off target would stay in the set: after the row "x 36044" of
    // onTarget(), the row "x 29491" would find kFirst there and fail.
    IdentifyDlg::theIdentifiedAndInaccurate.clear();
    Set(0, QStringLiteral("calibration_timeout"), QStringLiteral("20"));
    // Equal to the stamps written below, so a test starts with every device up to date and makes
    // stale only what it needs.
    Set(0, QStringLiteral("monitorsetupmetrics"), kLayout);
    Remove(0, QStringLiteral("monitor_segment_map"));
    Remove(0, QStringLiteral("monitor_segment_map.1"));
    Remove(0, QStringLiteral("monitor_segment_map.2"));
    // Optional settings are removed rather than emptied, so that a test that does not mention them
    // runs with them not set.
    Remove(0, QStringLiteral("configure.invokes_calibrate"));
    for (unsigned char device : kConnected + QList<unsigned char>{kUnplugged}) {
        Set(device, kStamp, kLayout);
        Set(device, QStringLiteral("monitor_number"), QStringLiteral("0"));
        Set(device, QStringLiteral("monitor_segment"), QStringLiteral("0"));
        Set(device, QStringLiteral("identified"), QStringLiteral("0"));
        Set(device, QStringLiteral("monitor_sharing.enable"), QStringLiteral("0"));
        // escapeStopsTheRun() takes the mere presence of this setting as a sign that a calibration
        // took place.
        Remove(device, QStringLiteral("calibration.status"));
    }
}

void TestIdentifyDlg::cleanupTestCase()
{
    theDesktopFake.reset();
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestIdentifyDlg::segmentMaps_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("index");
    QTest::addColumn<SegmentArea>("area");
    // The area of a SegmentArea made without values is what the rows below expect for a map that
    // gives no usable rectangle.
    const SegmentArea whole;
    QTest::newRow("1x1") << "1x1" << 1 << 0 << whole;
    // A column is 65535 / 2 = 32767 wide, cut off, so the right half runs from 32767 to 2 * 32767
    // = 65534, not 65535. The single row is not divided and keeps the full 65535.
    QTest::newRow("2x1: the right half") << "2x1" << 2 << 1 << SegmentArea{32767, 0, 65534, 65535};
    // Index 2 in two columns is column 2 % 2 = 0 of row 2 / 2 = 1, hence x from 0 and y from
    // 32767.
    QTest::newRow("2x2: row by row") << "2x2" << 4 << 2 << SegmentArea{0, 32767, 32767, 65534};
    // Index 3 is column 3 % 2 = 1 of row 3 / 2 = 1. The grid has only row 0, so the result is the
    // same as for index 1.
    QTest::newRow("a row past the grid is row 0") << "2x1" << 2 << 3 << SegmentArea{32767, 0, 65534, 65535};
    // The count comes first, then one item per segment with x1, y1, x2, y2 in hexadecimal. Unlike
    // a grid, a list can reach 0xffff at the far edge.
    QTest::newRow("list: the second item") << "x:2:0,0,7fff,ffff:8000,0,ffff,ffff" << 2 << 1
                                           << SegmentArea{0x8000, 0, 0xffff, 0xffff};
    QTest::newRow("list: upper-case X") << "X:2:0,0,7fff,ffff:8000,0,ffff,ffff" << 2 << 0
                                        << SegmentArea{0, 0, 0x7fff, 0xffff};
    // A count without items is not believed: the map gives one segment, not two.
    QTest::newRow("list: the count alone") << "x:2" << 1 << 0 << whole;
    // A bad item spoils only its own rectangle. The map still counts two segments, and the area
    // asked for falls back to the whole.
    QTest::newRow("list: an item of three numbers") << "x:2:0,0,7fff:8000,0,ffff,ffff" << 2 << 0 << whole;
    QTest::newRow("list: an item not in hexadecimal") << "x:2:0,0,7fff,zz:8000,0,ffff,ffff" << 2 << 0 << whole;
    QTest::newRow("0x2: no columns") << "0x2" << 1 << 0 << whole;
    QTest::newRow("ax2: a letter") << "ax2" << 1 << 0 << whole;
    // The capital letter is accepted at the start of a list but not between the numbers of a grid.
    QTest::newRow("2X1: not a grid") << "2X1" << 1 << 0 << whole;
}

void TestIdentifyDlg::segmentMaps()
{
    QFETCH(QString, map);
    QFETCH(int, segments);
    QFETCH(int, index);
    QFETCH(SegmentArea, area);
    QCOMPARE(IdentifyDlg::SegmentCount(map), segments);
    const SegmentArea found = IdentifyDlg::SegmentRectangle(map, index);
    // Compared as lists of the four fields, which needs no comparison operator for SegmentArea.
    QCOMPARE((QList<int>{found.x1, found.y1, found.x2, found.y2}), (QList<int>{area.x1, area.y1, area.x2, area.y2}));
}

void TestIdentifyDlg::oneScreenWithoutSegmentsNeedsNoDialog_data()
{
    QTest::addColumn<QString>("map");
    QTest::newRow("no map") << QString();
    // A map that SegmentCount() takes as one segment has to behave like no map at all.
    QTest::newRow("0x2") << QStringLiteral("0x2");
}

// Every connected device not yet identified for this layout gets monitor 1, segment 1 and the
// layout's stamp, and the calibration that follows takes every device.
void TestIdentifyDlg::oneScreenWithoutSegmentsNeedsNoDialog()
{
    QFETCH(QString, map);
    if (!map.isEmpty())
        Set(0, QStringLiteral("monitor_segment_map"), map);
    // The unplugged device gets a stale stamp too, so that the last check can show it was passed
    // over.
    for (unsigned char device : kConnected + QList<unsigned char>{kUnplugged})
        Set(device, kStamp, QStringLiteral("an older layout"));
    Callback callback;
    DialogScript script;
    IdentifyDlg::Identify(false);
    // With no step in the script, an unexpected dialog would show up in this list.
    QCOMPARE(script.shown, QStringList());
    QVERIFY(IdentifyDlg::theForceCalibration);
    for (unsigned char device : kConnected) {
        QCOMPARE(Get(device, QStringLiteral("monitor_number")), QStringLiteral("1"));
        QCOMPARE(Get(device, QStringLiteral("monitor_segment")), QStringLiteral("1"));
        QCOMPARE(Get(device, kStamp), kLayout);
    }
    QCOMPARE(Get(kUnplugged, kStamp), QStringLiteral("an older layout"));
}

void TestIdentifyDlg::twoScreens_data()
{
    QTest::addColumn<bool>("allStamped");
    QTest::newRow("every device stamped with the layout") << true;
    QTest::newRow("one device not") << false;
}

void TestIdentifyDlg::twoScreens()
{
    QFETCH(bool, allStamped);
    theDesktop.list = Screens({QSize(1920, 1080), QSize(1920, 1080)});
    if (!allStamped)
        Set(kSecond, kStamp, QStringLiteral("an older layout"));
    Callback callback;
    DialogScript script;
    // Nobody touches the screens in this test; Next alone has to carry the run through both
    // dialogs.
    script.then(Next).then(Next);
    IdentifyDlg::Identify(false);
    QVERIFY(!script.failed);
    QCOMPARE(script.shown, (QStringList{"IdentifyDlg", "IdentifyDlg"}));
    // If all stamps were current beforehand, the run asks for the calibration of every device. One
    // stale stamp is enough to make it a run for identification only.
    QCOMPARE(IdentifyDlg::theForceCalibration, allStamped);
    // Each run ends with every connected device stamped.
    QCOMPARE(Get(kSecond, kStamp), kLayout);
}

// monitor_segment_map.2 = 2x1: screen 1, then screen 2's halves; a touch on the right half gives
// monitor 2, segment 2.
void TestIdentifyDlg::segmentsOfTheSecondScreen()
{
    theDesktop.list = Screens({QSize(1920, 1080), QSize(1920, 1080)});
    Set(0, QStringLiteral("monitor_segment_map.2"), QStringLiteral("2x1"));
    Callback callback;
    RecordFeeder feeder;
    QRect window;
    QRect frame;
    DialogScript script;
    // Next passes over screen 1 and the left half of screen 2. The third step does not press it:
    // kSecond does not share its segment, so its touch is enough to end the dialog.
    script.then(Next).then(Next).then([&](QDialog& dialog) {
        window = dialog.geometry();
        frame = dialog.findChild<QFrame*>(QStringLiteral("theSegmentFrame"))->geometry();
        // The calibrated x lies in the middle of the right half, (32767 + 65534) / 2 = 49150.5,
        // while the raw position is in the far corner.
        return HoldTouch(feeder, kSecond, QPoint(1, 1), QPoint(49151, 60000));
    });
    IdentifyDlg::Identify(false);
    QVERIFY(!script.failed);
    QCOMPARE(script.shown.size(), 3);
    // The window covers all of screen 2 even for a segment; only the frame inside it marks the
    // half.
    QCOMPARE(window, QRect(1920, 0, 1920, 1080));
    // Left edge and width are both 32767 * 1920 / 65535 = 959.98, cut to 959. The position is
    // relative to the dialog, so it does not include the screen's 1920.
    QCOMPARE(frame, QRect(959, 0, 959, 1080));
    QCOMPARE(Get(kSecond, QStringLiteral("monitor_number")), QStringLiteral("2"));
    QCOMPARE(Get(kSecond, QStringLiteral("monitor_segment")), QStringLiteral("2"));
    QCOMPARE(Get(kSecond, QStringLiteral("identified")), QStringLiteral("1"));
}

void TestIdentifyDlg::onTarget_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("dy"); // from the label's centre
    QTest::addColumn<bool>("inaccurate");
    // The target's x is 32767 and a touch may be off by up to 3276 on either side: 32767 + 3276 =
    // 36043 and 32767 - 3276 = 29491 still pass, one unit further does not.
    QTest::newRow("x 36043") << 36043 << 0 << false;
    QTest::newRow("x 36044") << 36044 << 0 << true;
    QTest::newRow("x 29491") << 29491 << 0 << false;
    QTest::newRow("x 29490") << 29490 << 0 << true;
    // The limit for y is the same, but it is given as a distance because the label's height on the
    // screen is known only once the dialog is laid out.
    QTest::newRow("y 3276 below") << 32767 << 3276 << false;
    QTest::newRow("y 3277 above") << 32767 << -3277 << true;
}

void TestIdentifyDlg::onTarget()
{
    QFETCH(int, x);
    QFETCH(int, dy);
    QFETCH(bool, inaccurate);
    Callback callback;
    RecordFeeder feeder;
    DialogScript script;
    // The raw position (5, 5) is far from the target, so the accurate rows pass only if the
    // calibrated position is the one judged.
    script.then([&](QDialog& dialog) { return HoldTouch(feeder, kFirst, QPoint(5, 5), QPoint(x, TargetHeight(dialog) + dy)); });
    // True brings up the dialog although there is one screen, no segment map and a current stamp;
    // with false this setup would need none.
    IdentifyDlg::Identify(true);
    QVERIFY(!script.failed);
    QCOMPARE(IdentifyDlg::theIdentifiedAndInaccurate.count(kFirst) == 1, inaccurate);
    // A touch off target still identifies the device; the inaccuracy is only noted beside it.
    QCOMPARE(Get(kFirst, QStringLiteral("monitor_number")), QStringLiteral("1"));
}

// A device that shares its segment keeps the dialog open for the others, until Next.
void TestIdentifyDlg::sharedSegmentWaitsForNext()
{
    for (unsigned char device : {kFirst, kSecond})
        Set(device, QStringLiteral("monitor_sharing.enable"), QStringLiteral("1"));
    Callback callback;
    RecordFeeder feeder;
    QString text;
    DialogScript script;
    script.then([&](QDialog& dialog) {
        // HoldTouch() lets events run, and the dialog might close or be deleted meanwhile. The
        // pointer then turns null, so it is tested before the dialog is used again.
        const QPointer<QDialog> open(&dialog);
        if (!HoldTouch(feeder, kFirst, QPoint(1, 1)) || !open || !open->isVisible())
            return false;
        // Read after the first touch, since the text checked below is the one that reports a
        // detected device.
        text = dialog.findChild<QLabel*>(QStringLiteral("theInfoLabel"))->text();
        // The second touch must leave the dialog open as well, so that it is Next and not the last
        // device that ends it.
        return HoldTouch(feeder, kSecond, QPoint(2, 2)) && open && open->isVisible() && Next(dialog);
    });
    IdentifyDlg::Identify(true);
    QVERIFY(!script.failed);
    QVERIFY(text.startsWith(QStringLiteral("Identifying touch devices\n\nFirst touch device has been detected")));
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitDone));
    for (unsigned char device : {kFirst, kSecond})
        QCOMPARE(Get(device, QStringLiteral("identified")), QStringLiteral("1"));
}

// The text names the key that presses Next on this keyboard, and that key does.
void TestIdentifyDlg::altXPressesNext()
{
    QString text;
    DialogScript script;
    script.then([&](QDialog& dialog) {
        const QPointer<QDialog> open(&dialog);
        text = dialog.findChild<QLabel*>(QStringLiteral("theInfoLabel"))->text();
        // A key goes to the window in front.
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog))
            return false;
        // Sent to the window and not to the button, so the dialog closes only if Alt+X really
        // works as a shortcut. The result Accepted then tells a press of Next from Escape.
        QTest::keyClick(dialog.windowHandle(), Qt::Key_X, Qt::AltModifier);
        // The button shows itself pressed a moment before it clicks.
        return QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 5000) && open
               && dialog.result() == QDialog::Accepted;
    });
    IdentifyDlg::Identify(true);
    QVERIFY(!script.failed);
    // The message prints the whole text on failure, because the key named in it is the part likely
    // to differ.
    QVERIFY2(text.endsWith(QStringLiteral("click next with a mouse or type Alt+X")), qPrintable(text));
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitDone));
}

// Escape in the second of three dialogs: the third is not shown, the layout is not stamped, no
// calibration follows, yet every device counts as identified.
void TestIdentifyDlg::escapeStopsTheRun()
{
    // Together with the map for screen 2 this makes three dialogs: one for screen 1 and one for
    // either half of screen 2.
    theDesktop.list = Screens({QSize(1920, 1080), QSize(1920, 1080)});
    Set(0, QStringLiteral("monitor_segment_map.2"), QStringLiteral("2x1"));
    for (unsigned char device : kConnected)
        Set(device, kStamp, QStringLiteral("an older layout"));
    DialogScript script;
    script.then(Next).then(PressEscape);
    // RunJobs() takes the place of Identify() here, because the exit code and the calibration that
    // might follow belong to the whole run.
    QCOMPARE(calibrate::RunJobs(calibrate::Arguments()), int(calibrate::kExitEscape));
    QVERIFY(!script.failed);
    QCOMPARE(script.shown, (QStringList{"IdentifyDlg", "IdentifyDlg"}));
    // The unplugged device is included: the mark is set without regard to connection or touch,
    // unlike the stamp, which needs a run that was not broken off.
    for (unsigned char device : kConnected + QList<unsigned char>{kUnplugged})
        QCOMPARE(Get(device, QStringLiteral("identified")), QStringLiteral("1"));
    QCOMPARE(Get(kFirst, kStamp), QStringLiteral("an older layout"));
    QVERIFY(!Has(kFirst, QStringLiteral("calibration.status")));
}

void TestIdentifyDlg::implicitCalibration_data()
{
    QTest::addColumn<QString>("choice"); // configure.invokes_calibrate
    QTest::addColumn<bool>("calibrates");
    QTest::newRow("auto (empty)") << QString() << false;
    QTest::newRow("never") << QStringLiteral("never") << false;
    // The comparison minds upper and lower case, so this spelling is not recognised as a choice.
    QTest::newRow("Never counts as auto") << QStringLiteral("Never") << false;
    QTest::newRow("always") << QStringLiteral("always") << true;
}

// Two screens and a changed layout: identification alone calibrates only the devices touched off
// target (none here); "always" calibrates every device.
void TestIdentifyDlg::implicitCalibration()
{
    QFETCH(QString, choice);
    QFETCH(bool, calibrates);
    theDesktop.list = Screens({QSize(1920, 1080), QSize(1920, 1080)});
    if (!choice.isEmpty())
        Set(0, QStringLiteral("configure.invokes_calibrate"), choice);
    // One stale stamp keeps identification from asking for a full calibration, as twoScreens()
    // shows. If CalibDlg appears, the setting "always" is the reason.
    Set(kFirst, kStamp, QStringLiteral("an older layout"));
    DialogScript script;
    // The third step is there for CalibDlg. In the rows that do not calibrate it is never reached,
    // and that does not count as a failure of the script.
    script.then(Next).then(Next).then(PressEscape);
    const int exit = calibrate::RunJobs(calibrate::Arguments());
    QVERIFY(!script.failed);
    QStringList dialogs{"IdentifyDlg", "IdentifyDlg"};
    // One CalibDlg is expected although three devices are connected, because Escape in the first
    // ends the calibration of the others too.
    if (calibrates)
        dialogs << QStringLiteral("CalibDlg");
    QCOMPARE(script.shown, dialogs);
    QCOMPARE(exit, calibrates ? int(calibrate::kExitEscape) : int(calibrate::kExitDone));
    // A calibration broken off with Escape leaves status 3. Where none was started, the setting
    // removed by init() is still absent and reads as empty.
    QCOMPARE(Get(kFirst, QStringLiteral("calibration.status")), calibrates ? QStringLiteral("3") : QString());
}

QTEST_MAIN(TestIdentifyDlg)
#include "tst_identifydlg.moc"
