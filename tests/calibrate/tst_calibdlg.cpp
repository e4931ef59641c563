// The calibration dialog in-process against the real daemon, on a desktop of one 1920 × 1080
// screen: where the targets go and in which order, when a touch counts, the counts and margins it
// runs with, devices sharing a segment, the confirmation with its revert, and the implicit run.

#include "apitest.h"
#include "calibratefixture.h"
#include "platformfakes.h"
#include "screenshot.h"

#include "calibrate/calibdlg.h"
#include "calibrate/callback.h"
#include "calibrate/exitcode.h"
#include "calibrate/identifydlg.h"
#include "calibrate/targetimages.h"

#include "vornapi.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace calibratetest;
using calibrate::CalibDlg;
using calibrate::Callback;
using calibrate::IdentifyDlg;

namespace {
// Devices whose counts the daemon's own writes would refuse: stored before it starts.
const unsigned char kFivePoints = 6;
// Its odd count is a pending one, calibration_points.next, whereas the device above has its 5 as
// the current calibration_points.
const unsigned char kThirtyPending = 7;

// With ".next" appended, this name and the margin's give the pending value, which a run prefers to
// the current one.
const QString kPoints = QStringLiteral("calibration_points");
const QString kMargin = QStringLiteral("calibration_margin");
const QString kAngle = QStringLiteral("private.screen_rotation.calibrated.angle");
const QString kShare = QStringLiteral("monitor_sharing.share_calibration");

// Point 0 is (1000, 1005) and point 3 is (1030, 1065): x and y differ and no two points are equal,
// so swapped axes or a wrong order show up in a comparison. Another base keeps a second device's
// samples apart from the first's.
QList<QPoint> Raws(int count, int base = 1000)
{
    QList<QPoint> raws;
    for (int i = 0; i < count; ++i)
        raws << QPoint(base + 10 * i, base + 20 * i + 5);
    return raws;
}

// Returned as an image because QImage compares by content, which lets a case test which of the
// target pictures is on the label.
QImage Shown(QDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("theTargetLabel"))->pixmap(Qt::ReturnByValue).toImage();
}

// What the script does after its touches. Nothing leaves the dialog to end by its last sample or
// by a time-out.
enum Ending { Nothing, PressConfirm, Escape };
}

// The cases share one daemon and one fake desktop. init() puts the devices' settings, the static
// times and the exit code back before each case, so a case sets just what differs from that state;
// a setting that init() does not cover has to be put back by the case that changes it.
class TestCalibDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void fourTargetsInOrder();
    void nineTargetsFollowTheirRows();
    void earlyLiftLeavesTheTarget();
    void targetShowsTheTouch();
    void pendingCountAndMargin();
    void crossesStayWhole_data();
    void crossesStayWhole();
    void pointCounts_data();
    void pointCounts();
    void imageSizes_data();
    void imageSizes();
    void sharingDevicesGetOneDialogsValues();
    void endings_data();
    void endings();
    void revertOfSharingDevices();
    void revertOfALargerGrid();
    void unconfirmedSecondDeviceKeepsTheFirst();
    void confirmedRunHoldsTheTouchesAgain();
    void unknownAndUnpluggedDevices();

private:
    void Reset(unsigned char device);

    std::unique_ptr<DaemonProcess> theDaemon;
    FakeDisplayList theDesktop;
    // Holds a pointer to theDesktop, so it is declared after it and goes first.
    std::unique_ptr<ScopedPlatformFake<DisplayList>> theDesktopFake;
};

void TestCalibDlg::initTestCase()
{
    // Both rows go straight into the database: device 6 gets a current count of 5, device 7 a
    // pending count of 30.
    theDaemon = StartDaemon({kFivePoints, kThirtyPending},
                            {QStringLiteral("insert into vorn_setting (name, value, id_vorn_connection, is_int, "
                                            "is_connection_specific) values ('calibration_points', '5', %1, 1, 1), "
                                            "('calibration_points.next', '30', %2, 1, 1)")
                                 .arg(kFivePoints)
                                 .arg(kThirtyPending)});
    QVERIFY(theDaemon);
    theDesktop.list = Screens({QSize(1920, 1080)});
    theDesktopFake = std::make_unique<ScopedPlatformFake<DisplayList>>(&theDesktop);
}

// Gives a device known earlier values: 4 points, margin 10, and points (7000, 8000) to (7003,
// 8003), which the cases about reverting look for. The pending values go, since they would win
// over these. The status and the calibrated angle are removed, so that finding one afterwards
// proves that the run wrote it. Points from index 4 on are not touched here, so a case with a
// larger grid that compares earlier values has to set them itself.
void TestCalibDlg::Reset(unsigned char device)
{
    Remove(device, kPoints + QStringLiteral(".next"));
    Remove(device, kMargin + QStringLiteral(".next"));
    Set(device, kPoints, QStringLiteral("4"));
    Set(device, kMargin, QStringLiteral("10"));
    Set(device, kShare, QStringLiteral("0"));
    Set(device, QStringLiteral("monitor_number"), QStringLiteral("1"));
    Set(device, QStringLiteral("monitor_segment"), QStringLiteral("1"));
    Set(device, QStringLiteral("no_implicit_calibration"), QStringLiteral("0"));
    Remove(device, QStringLiteral("calibration.status"));
    for (int i = 0; i < 4; ++i) {
        Set(device, QStringLiteral("calx%1").arg(i), QString::number(7000 + i));
        Set(device, QStringLiteral("caly%1").arg(i), QString::number(8000 + i));
    }
    Remove(device, kAngle);
}

void TestCalibDlg::init()
{
    // Set again for each case because imageSizes() changes the width.
    theDesktop.list = Screens({QSize(1920, 1080)});
    // A hold becomes a sample after 20 ms, which keeps the cases short; the 10000 ms for
    // confirming are long enough not to run out by accident. Cases that need a touch to stay
    // unsampled, or a confirmation to expire, change these times themselves.
    Callback::theSampleMs = 20;
    CalibDlg::theConfirmMs = 10000;
    CalibDlg::theHideMs = 10;
    calibrate::exitCode = calibrate::kExitDone;
    IdentifyDlg::theForceCalibration = false;
    IdentifyDlg::theIdentifiedAndInaccurate.clear();
    // Each case as the first dialog of a run: the names an earlier case's dialogs saved go.
    CalibDlg::saveableSettings.clear();
    // A dialog that the test fails to end ends by itself.
    Set(0, QStringLiteral("calibration_timeout"), QStringLiteral("20"));
    // Without confirmation a run ends with its last sample, which is what most cases here want.
    Set(0, QStringLiteral("calibration_confirm"), QStringLiteral("0"));
    for (unsigned char device : {kFirst, kSecond, kThird})
        Reset(device);
    // These two are not reset, which would overwrite the counts stored for them. They are kept out
    // of implicit runs instead, so that Calibrate(0) opens no dialog for them.
    for (unsigned char device : {kFivePoints, kThirtyPending})
        Set(device, QStringLiteral("no_implicit_calibration"), QStringLiteral("1"));
}

void TestCalibDlg::cleanupTestCase()
{
    // The fake goes while theDesktop still exists, and the library closes its connection before
    // the daemon is stopped. The daemon is null when its start failed.
    theDesktopFake.reset();
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

// Margin 10 on 1920 × 1080: the crosses 192 and 108 pixels in from the edges, top-left,
// bottom-left, top-right, bottom-right; the raw samples become the calibration as they came.
void TestCalibDlg::fourTargetsInOrder()
{
    // An angle other than 0 shows that the run copies the current rotation into the calibrated
    // angle, which Reset() had removed.
    Set(kFirst, QStringLiteral("private.screen_rotation.angle"), QStringLiteral("90"));
    // Declared before the feeder: locals go in reverse order, so the feeder has joined its thread
    // before the callback it calls is destroyed. The script too must exist before Calibrate(),
    // which returns only when the run is over.
    Callback callback;
    RecordFeeder feeder;
    QList<QPoint> centres;
    DialogScript script;
    script.then(TouchTargets(feeder, kFirst, Raws(4), &centres));
    CalibDlg::Calibrate(kFirst);
    QVERIFY(!script.failed);
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitDone));
    QCOMPARE(centres, (QList<QPoint>{{192, 108}, {192, 972}, {1728, 108}, {1728, 972}}));
    QCOMPARE(CalibrationPoints(kFirst, 4), Raws(4));
    QCOMPARE(Get(kFirst, kPoints), QStringLiteral("4"));
    QCOMPARE(Get(kFirst, kMargin), QStringLiteral("10"));
    QCOMPARE(Get(kFirst, kAngle), QStringLiteral("90"));
    // A device given by hand keeps no status.
    QVERIFY(!Has(kFirst, QStringLiteral("calibration.status")));
    // Reset() leaves this setting alone, so the case itself puts it back for the ones that follow.
    Set(kFirst, QStringLiteral("private.screen_rotation.angle"), QStringLiteral("0"));
}

void TestCalibDlg::nineTargetsFollowTheirRows()
{
    Set(kFirst, kPoints, QStringLiteral("9"));
    Callback callback;
    RecordFeeder feeder;
    QList<QPoint> centres;
    DialogScript script;
    script.then(TouchTargets(feeder, kFirst, Raws(9), &centres));
    CalibDlg::Calibrate(kFirst);
    QVERIFY(!script.failed);
    // The order goes down one column before the next begins: x stays 192 while y takes 108, 540
    // and 972, then x is 960, then 1728. The middle lines lie at half of 1920 and half of 1080.
    QCOMPARE(centres, (QList<QPoint>{{192, 108}, {192, 540}, {192, 972}, {960, 108}, {960, 540}, {960, 972}, {1728, 108},
                                     {1728, 540}, {1728, 972}}));
}

void TestCalibDlg::earlyLiftLeavesTheTarget()
{
    Callback callback;
    RecordFeeder feeder;
    DialogScript script;
    script.then([&](QDialog& dialog) {
        const QPoint first = CentreOf(dialog, "theTargetLabel");
        // Far longer than the tap lasts, so that the lift comes before the touch can become a
        // sample.
        Callback::theSampleMs = 5000;
        if (!Tap(feeder, kFirst, QPoint(1, 1)))
            return false;
        // The cross must neither have moved nor still show the touch. At this screen width it is
        // 97 pixels wide, which is the size that 48 gives, 2 * 48 + 1.
        const bool stayed = CentreOf(dialog, "theTargetLabel") == first
                            && Shown(dialog) == calibrate::TargetImages(48).idle.toImage();
        Callback::theSampleMs = 20;
        // The four regular touches then fill the whole calibration; had (1, 1) been taken as a
        // sample, the points compared below would be shifted by one.
        return stayed && TouchTargets(feeder, kFirst, Raws(4))(dialog);
    });
    CalibDlg::Calibrate(kFirst);
    QVERIFY(!script.failed);
    QCOMPARE(CalibrationPoints(kFirst, 4), Raws(4));
}

// What the instructions tell: a cross, a circle round it while the touch is held, and that circle
// dark blue once the touch has been held long enough. A person sees both in the screenshots.
void TestCalibDlg::targetShowsTheTouch()
{
    Callback callback;
    RecordFeeder feeder;
    DialogScript script;
    script.then([&](QDialog& dialog) {
        const calibrate::TargetImages images(48);
        // The picture changes only when the callback's signals reach the GUI thread, so it is
        // waited for rather than compared at once.
        const auto shows = [&](const QPixmap& image) { return WaitFor([&] { return Shown(dialog) == image.toImage(); }); };
        Callback::theSampleMs = 5000;
        feeder.feed(Position(kFirst, QPoint(1, 1), QPoint()));
        feeder.feed(Physical(kFirst, true));
        const bool touched = shows(images.touched) && !saveScreenshot(dialog, QStringLiteral("calibrate-calibdlg-touched")).isEmpty();
        // Lifted long before the 5000 ms are over, so the same cross goes back to idle and can be
        // touched again with the short time.
        feeder.feed(Physical(kFirst, false));
        const bool idleAgain = shows(images.idle);
        Callback::theSampleMs = 20;
        feeder.feed(Physical(kFirst, true));
        const bool taken = shows(images.taken) && !saveScreenshot(dialog, QStringLiteral("calibrate-calibdlg-taken")).isEmpty();
        feeder.feed(Physical(kFirst, false));
        // One sample of four has been taken, so the dialog would wait for more. Escape ends it
        // whatever the comparisons gave, and their result is returned afterwards.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return touched && idleAgain && taken;
    });
    CalibDlg::Calibrate(kFirst);
    QVERIFY(!script.failed);
}

// The pending count and margin run; they become the current ones and stay pending.
void TestCalibDlg::pendingCountAndMargin()
{
    // The current values are 4 and 10 from Reset(), so the 9 and 5 found at the end can come only
    // from the pending ones.
    Set(kFirst, kPoints + QStringLiteral(".next"), QStringLiteral("9"));
    Set(kFirst, kMargin + QStringLiteral(".next"), QStringLiteral("5"));
    Callback callback;
    RecordFeeder feeder;
    QList<QPoint> centres;
    DialogScript script;
    script.then(TouchTargets(feeder, kFirst, Raws(9), &centres));
    CalibDlg::Calibrate(kFirst);
    QVERIFY(!script.failed);
    // 5 % of 1920 is 96 and 5 % of 1080 is 54.
    QCOMPARE(centres.first(), QPoint(96, 54));
    QCOMPARE(CalibrationPoints(kFirst, 9), Raws(9));
    QCOMPARE(Get(kFirst, kPoints), QStringLiteral("9"));
    QCOMPARE(Get(kFirst, kMargin), QStringLiteral("5"));
    QCOMPARE(Get(kFirst, kPoints + QStringLiteral(".next")), QStringLiteral("9"));
    QCOMPARE(Get(kFirst, kMargin + QStringLiteral(".next")), QStringLiteral("5"));
}

void TestCalibDlg::crossesStayWhole_data()
{
    QTest::addColumn<QString>("margin"); // calibration_margin
    QTest::addColumn<int>("used");
    // 97-pixel crosses on 1920 × 1080: 49 pixels from the edges at least, 5 % of the height.
    QTest::newRow("0, the daemon's default") << "0" << 5;
    QTest::newRow("negative") << "-10" << 5;
    QTest::newRow("enough already") << "10" << 10;
    // Measured from the far edge the same limit holds: 95 % of 1080 is 1026, which leaves 54
    // pixels, where 96 % would leave 43. The first cross then lies at the bottom right and the
    // last at the top left.
    QTest::newRow("past the far edge") << "120" << 95;
}

// Every cross lies whole on the frame, and the margin stored is the one the crosses were shown
// at, since the daemon maps the samples by it.
void TestCalibDlg::crossesStayWhole()
{
    QFETCH(QString, margin);
    QFETCH(int, used);
    Set(kFirst, kMargin, margin);
    Set(kFirst, kPoints, QStringLiteral("9"));
    Callback callback;
    RecordFeeder feeder;
    QList<QRect> crosses;
    QRect frame;
    DialogScript script;
    script.then([&](QDialog& dialog) {
        // The dialog ends with the ninth sample and may be gone by the next turn of the loop, so
        // the guarded pointer is tested before the dialog is used again.
        const QPointer<QDialog> open(&dialog);
        QLabel* cross = dialog.findChild<QLabel*>(QStringLiteral("theTargetLabel"));
        frame = dialog.findChild<QFrame*>(QStringLiteral("theSegmentFrame"))->rect();
        for (int i = 0; open && open->isVisible() && i < 9; ++i) {
            // Taken before the touch, since the sample moves the label to the next place.
            crosses << cross->geometry();
            if (!HoldTouch(feeder, kFirst, Raws(9).at(i)))
                return false;
        }
        return true;
    });
    CalibDlg::Calibrate(kFirst);
    QVERIFY(!script.failed);
    QCOMPARE(crosses.size(), 9);
    // For a margin of 5 the inset is 96 across and 54 down, so the centres run from (96, 54) to
    // (1824, 1026). For 95 it is 1824, and the last cross lies at x 96.
    const int inset = used * 1920 / 100;
    QCOMPARE(crosses.first().center(), QPoint(inset, used * 1080 / 100));
    QCOMPARE(crosses.last().center(), QPoint(1920 - inset, 1080 - used * 1080 / 100));
    for (const QRect& cross : crosses)
        QVERIFY2(frame.contains(cross), qPrintable(QStringLiteral("%1,%2").arg(cross.x()).arg(cross.y())));
    QCOMPARE(Get(kFirst, kMargin), QString::number(used));
}

void TestCalibDlg::pointCounts_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("count"); // written first, when not empty
    QTest::addColumn<int>("targets");
    QTest::newRow("2") << int(kFirst) << QStringLiteral("2") << 2;
    QTest::newRow("4") << int(kFirst) << QStringLiteral("4") << 4;
    QTest::newRow("9") << int(kFirst) << QStringLiteral("9") << 9;
    QTest::newRow("25") << int(kFirst) << QStringLiteral("25") << 25;
    // An empty count leaves the stored one as it is. The four touches expected here are also the
    // count that the device must have afterwards.
    QTest::newRow("5 stored past the daemon's check") << int(kFivePoints) << QString() << 4;
    QTest::newRow("30 pending past the daemon's check") << int(kThirtyPending) << QString() << 4;
}

// A count the daemon does not keep runs as 4 points, so that the samples match the count stored.
void TestCalibDlg::pointCounts()
{
    QFETCH(int, device);
    QFETCH(QString, count);
    QFETCH(int, targets);
    const unsigned char handle = static_cast<unsigned char>(device);
    // Written through the library, unlike the counts of devices 6 and 7, which were laid in the
    // database before the daemon started.
    if (!count.isEmpty())
        Set(handle, kPoints, count);
    Callback callback;
    RecordFeeder feeder;
    int touched = 0;
    DialogScript script;
    script.then([&](QDialog& dialog) {
        // Until the dialog has its last sample; a runaway count stops at 30.
        const QPointer<QDialog> open(&dialog);
        // The number of touches is found by trying, not given to the script, so a run with too
        // many or too few targets shows in the comparison below. The bound also keeps the index
        // inside Raws(30).
        while (open && open->isVisible() && touched < 30) {
            if (!HoldTouch(feeder, handle, Raws(30).at(touched)))
                return false;
            ++touched;
        }
        return true;
    });
    CalibDlg::Calibrate(handle);
    QVERIFY(!script.failed);
    QCOMPARE(touched, targets);
    QCOMPARE(Get(handle, kPoints), QString::number(targets));
    QCOMPARE(CalibrationPoints(handle, targets), Raws(targets));
}

void TestCalibDlg::imageSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("side");
    // The rows stand on both sides of the limits at 1020 and 2040 pixels of width. The sides are
    // odd, 2 * 32 + 1, 2 * 48 + 1 and 2 * 64 + 1, so that a cross has a middle pixel.
    QTest::newRow("1019") << 1019 << 65;
    QTest::newRow("1020") << 1020 << 97;
    QTest::newRow("2039") << 2039 << 97;
    QTest::newRow("2040") << 2040 << 129;
}

void TestCalibDlg::imageSizes()
{
    QFETCH(int, width);
    QFETCH(int, side);
    theDesktop.list = Screens({QSize(width, 1080)});
    // The dialog is only built, not run, so neither a callback nor a feeder is needed.
    const CalibDlg dialog(kFirst);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("theTargetLabel"))->size(), QSize(side, side));
    QCOMPARE(dialog.findChild<QFrame*>(QStringLiteral("theSegmentFrame"))->width(), width);
}

// Devices 2 and 5 share monitor 1 segment 1: one dialog, for the first, gives both the same
// calibration, its grid's count included.
void TestCalibDlg::sharingDevicesGetOneDialogsValues()
{
    Set(kFirst, kShare, QStringLiteral("1"));
    Set(kThird, kShare, QStringLiteral("1"));
    // Differs from the first device's 4, so that the 4 found afterwards shows that the count was
    // copied along with the points.
    Set(kThird, kPoints, QStringLiteral("9"));
    // Leaves devices 2 and 5 for the implicit run that Calibrate(0) makes, and so just one segment
    // to calibrate.
    Set(kSecond, QStringLiteral("no_implicit_calibration"), QStringLiteral("1"));
    IdentifyDlg::theForceCalibration = true;
    Callback callback;
    RecordFeeder feeder;
    DialogScript script;
    script.then(TouchTargets(feeder, kFirst, Raws(4)));
    CalibDlg::Calibrate(0);
    QVERIFY(!script.failed);
    QCOMPARE(script.shown, QStringList{"CalibDlg"});
    QCOMPARE(CalibrationPoints(kFirst, 4), Raws(4));
    QCOMPARE(CalibrationPoints(kThird, 4), Raws(4));
    QCOMPARE(Get(kThird, kPoints), QStringLiteral("4"));
    // An implicit run records how it ended for the device, 0 for done; device 3 took no part and
    // so gets no status.
    QCOMPARE(Get(kFirst, QStringLiteral("calibration.status")), QStringLiteral("0"));
    QVERIFY(!Has(kSecond, QStringLiteral("calibration.status")));
}

void TestCalibDlg::endings_data()
{
    QTest::addColumn<int>("touched");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("ending");
    QTest::addColumn<QString>("timeout"); // calibration_timeout
    QTest::addColumn<int>("confirmMs");
    QTest::addColumn<int>("exit");
    QTest::addColumn<bool>("kept");
    // The exit numbers are 0 for done, 2 for a time-out and 3 for Escape. In the rows that wait
    // for one time limit the other is set much longer, so that it is clear which of them ended the
    // dialog.
    QTest::newRow("no confirmation asked") << 4 << false << int(Nothing) << "20" << 10000 << 0 << true;
    QTest::newRow("Escape at the second target") << 1 << false << int(Escape) << "20" << 10000 << 3 << false;
    QTest::newRow("time-out at the second target") << 1 << false << int(Nothing) << "1" << 10000 << 2 << false;
    QTest::newRow("Confirm pressed") << 4 << true << int(PressConfirm) << "20" << 10000 << 0 << true;
    QTest::newRow("no Confirm in time") << 4 << true << int(Nothing) << "20" << 200 << 2 << false;
    QTest::newRow("Escape while confirming") << 4 << true << int(Escape) << "20" << 10000 << 3 << false;
    QTest::newRow("dialog time-out while confirming") << 4 << true << int(Nothing) << "1" << 10000 << 2 << false;
}

// However the dialog ends, a result nobody confirmed leaves the earlier values, and a setting
// that did not exist before does not exist afterwards.
void TestCalibDlg::endings()
{
    QFETCH(int, touched);
    QFETCH(bool, confirm);
    QFETCH(int, ending);
    QFETCH(QString, timeout);
    QFETCH(int, confirmMs);
    QFETCH(int, exit);
    QFETCH(bool, kept);
    Set(0, QStringLiteral("calibration_confirm"), confirm ? QStringLiteral("1") : QStringLiteral("0"));
    Set(0, QStringLiteral("calibration_timeout"), timeout);
    CalibDlg::theConfirmMs = confirmMs;
    const QList<QPoint> before = CalibrationPoints(kFirst, 4);
    Callback callback;
    RecordFeeder feeder;
    DialogScript script;
    script.then([&](QDialog& dialog) {
        if (!TouchTargets(feeder, kFirst, Raws(touched))(dialog))
            return false;
        // After the last sample the dialog has to stay open and offer the button; otherwise the
        // script fails here.
        if (confirm && !dialog.findChild<QPushButton*>(QStringLiteral("theConfirm"))->isVisible())
            return false;
        if (ending == PressConfirm)
            return ClickButton(dialog, "theConfirm");
        if (ending == Escape)
            return PressEscape(dialog);
        // With nothing to press, the action returns and the dialog goes on in its own loop until
        // it ends by itself.
        return true;
    });
    CalibDlg::Calibrate(kFirst);
    QVERIFY(!script.failed);
    QCOMPARE(calibrate::exitCode, exit);
    QCOMPARE(CalibrationPoints(kFirst, 4), kept ? Raws(4) : before);
    // Reset() removed the calibrated angle, so a reverted run must remove it again rather than
    // write some value.
    QCOMPARE(Has(kFirst, kAngle), kept);
    // Nothing may stay behind for a later revert, whether the run was kept or undone.
    QVERIFY(CalibDlg::savedSettings.empty());
}

void TestCalibDlg::revertOfSharingDevices()
{
    Set(0, QStringLiteral("calibration_confirm"), QStringLiteral("1"));
    CalibDlg::theConfirmMs = 200;
    Set(kFirst, kShare, QStringLiteral("1"));
    Set(kThird, kShare, QStringLiteral("1"));
    // Makes the two devices' earlier values differ: a revert that wrote the first one's 7000 to
    // both would be noticed.
    Set(kThird, QStringLiteral("calx0"), QStringLiteral("555"));
    Callback callback;
    RecordFeeder feeder;
    DialogScript script;
    script.then(TouchTargets(feeder, kFirst, Raws(4)));
    CalibDlg::Calibrate(kFirst);
    QVERIFY(!script.failed);
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitTimedOut));
    QCOMPARE(Get(kFirst, QStringLiteral("calx0")), QStringLiteral("7000"));
    QCOMPARE(Get(kThird, QStringLiteral("calx0")), QStringLiteral("555"));
}

// A nine-point run of a device that had four, shared with one that had nine: the revert brings
// back all nine points of the second, not a mixture of its old and the run's.
void TestCalibDlg::revertOfALargerGrid()
{
    Set(0, QStringLiteral("calibration_confirm"), QStringLiteral("1"));
    CalibDlg::theConfirmMs = 200;
    // The first device runs with nine points while its current count is 4, so the earlier values
    // of the two devices cover grids of different sizes.
    Set(kFirst, kPoints + QStringLiteral(".next"), QStringLiteral("9"));
    Set(kFirst, kShare, QStringLiteral("1"));
    Set(kThird, kShare, QStringLiteral("1"));
    Set(kThird, kPoints, QStringLiteral("9"));
    QList<QPoint> earlier;
    for (int i = 0; i < 9; ++i) {
        earlier << QPoint(500 + i, 600 + i);
        Set(kThird, QStringLiteral("calx%1").arg(i), QString::number(500 + i));
        Set(kThird, QStringLiteral("caly%1").arg(i), QString::number(600 + i));
    }
    Callback callback;
    RecordFeeder feeder;
    DialogScript script;
    script.then(TouchTargets(feeder, kFirst, Raws(9)));
    CalibDlg::Calibrate(kFirst);
    QVERIFY(!script.failed);
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitTimedOut));
    // Had only the first four points been saved, points 4 to 8 would still be the run's samples,
    // such as (1040, 1085) instead of (504, 604).
    QCOMPARE(CalibrationPoints(kThird, 9), earlier);
    QCOMPARE(Get(kThird, kPoints), QStringLiteral("9"));
    QCOMPARE(Get(kFirst, kPoints), QStringLiteral("4"));
}

// One implicit run over devices 2 and 3: 2 is confirmed, 3 is not. Only 3's values come back.
void TestCalibDlg::unconfirmedSecondDeviceKeepsTheFirst()
{
    Set(0, QStringLiteral("calibration_confirm"), QStringLiteral("1"));
    // Leaves devices 2 and 3, which get their dialogs in this order.
    Set(kThird, QStringLiteral("no_implicit_calibration"), QStringLiteral("1"));
    IdentifyDlg::theForceCalibration = true;
    Callback callback;
    RecordFeeder feeder;
    DialogScript script;
    script.then([&](QDialog& dialog) { return TouchTargets(feeder, kFirst, Raws(4))(dialog) && ClickButton(dialog, "theConfirm"); })
        .then([&](QDialog& dialog) {
            // Shortened only now, so that the first dialog had its full time for the press on
            // Confirm.
            CalibDlg::theConfirmMs = 200;
            return TouchTargets(feeder, kSecond, Raws(4, 3000))(dialog);
        });
    CalibDlg::Calibrate(0);
    QVERIFY(!script.failed);
    QCOMPARE(script.shown, (QStringList{"CalibDlg", "CalibDlg"}));
    // The run's exit code tells of the second dialog, while each device's status keeps its own
    // result: 0 for device 2, 2 for device 3.
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitTimedOut));
    QCOMPARE(CalibrationPoints(kFirst, 4), Raws(4));
    QCOMPARE(CalibrationPoints(kSecond, 4), (QList<QPoint>{{7000, 8000}, {7001, 8001}, {7002, 8002}, {7003, 8003}}));
    QCOMPARE(Get(kFirst, QStringLiteral("calibration.status")), QStringLiteral("0"));
    QCOMPARE(Get(kSecond, QStringLiteral("calibration.status")), QStringLiteral("2"));
}

// Confirm hands the touches to the desktop; the next device's dialog has them back: the driver
// knows a calibration runs (a second instance would be refused) and posts no mouse events.
void TestCalibDlg::confirmedRunHoldsTheTouchesAgain()
{
    Set(0, QStringLiteral("calibration_confirm"), QStringLiteral("1"));
    Set(kThird, QStringLiteral("no_implicit_calibration"), QStringLiteral("1"));
    IdentifyDlg::theForceCalibration = true;
    // As the program holds them.
    QVERIFY(HXApiRegisterProgram("VORN Calibrate", 1, 1, 0));
    QVERIFY(HXApiMousePortInterfaceEnable(0, 0));
    apitest::RecordSink records;
    // Device 5 is kept out of the run, so its touches take no part in the calibration and merely
    // carry the driver's flags to the sink.
    QVERIFY(HXApiRegisterEvent(kThird, records.context(), _EventTypePhysicalEvent, &apitest::RecordSink::callback));
    Callback callback;
    RecordFeeder feeder;
    _PointerEvent touch{};
    DialogScript script;
    script.then([&](QDialog& dialog) { return TouchTargets(feeder, kFirst, Raws(4))(dialog) && ClickButton(dialog, "theConfirm"); })
        .then([&](QDialog& dialog) {
            // Counted before the touch is injected, so that the search starts at the records which
            // come after it and can't find an older one.
            const int from = records.count();
            HXApiInjectTouch(kThird, 10, 10, 0, 1);
            HXApiInjectTouch(kThird, 10, 10, 0, 0);
            const int at = records.waitFor(apitest::ofType(_EventTypePhysicalEvent), 5000, from);
            if (at >= 0)
                touch = records.records().at(at);
            // Escape ends the second dialog without samples. If no record came, the false result
            // makes the script reject the dialog instead.
            return at >= 0 && PressEscape(dialog);
        });
    CalibDlg::Calibrate(0);
    // Undone before the checks, since a failing one leaves the function at once: the sink is a
    // local that must get no more records, and the cases that follow expect the mouse port on.
    HXApiUnregisterEventContext(records.context());
    HXApiRegisterProgram("VORN Calibrate", 0, 0, 0);
    HXApiMousePortInterfaceEnable(0, 1);
    QVERIFY(!script.failed);
    QCOMPARE(script.shown, (QStringList{"CalibDlg", "CalibDlg"}));
    QCOMPARE(int(touch.calibrating), 1);
    QCOMPARE(int(touch.mousePortOff), 1);
}

void TestCalibDlg::unknownAndUnpluggedDevices()
{
    Callback callback;
    // Has no actions and serves only to record dialogs: neither call may open one.
    DialogScript script;
    CalibDlg::Calibrate(77);
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitNoSuchDevice));
    // Put back so that the second comparison can't be met by a value left from the first call.
    calibrate::exitCode = calibrate::kExitDone;
    CalibDlg::Calibrate(kUnplugged);
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitNotConnected));
    QCOMPARE(script.shown, QStringList());
}

// Makes the QApplication that the dialogs need and runs the cases in the order of their
// declaration, with init() before each.
QTEST_MAIN(TestCalibDlg)
#include "tst_calibdlg.moc"
