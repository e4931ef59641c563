// Toolbar calibration in-process against the real daemon, on two 1920 × 1080 screens: the two
// corners in raw or calibrated units, touched in either order; where the dialog goes; Escape and
// the time-out.

#include "calibratefixture.h"
#include "platformfakes.h"

#include "calibrate/calibratetoolbar.h"
#include "calibrate/callback.h"
#include "calibrate/exitcode.h"

#include "vornapi.h"

#include <QLabel>
#include <QtTest>

using namespace calibratetest;
using calibrate::CalibrateToolbar;
using calibrate::Callback;

namespace {
// A calibrated position a fixed way from the raw one, so that the units written show.
QPoint Calibrated(QPoint raw)
{
    // A pure shift changes x and y but not the distance between two touches: raw (1000, 2000)
    // becomes (21000, 32000), while width and height come out the same in both units.
    return raw + QPoint(20000, 30000);
}

// Reads the stored rectangle back in the order x, y, w, h. A field that is not set gives -1, which
// keeps "nothing written" apart from a stored 0.
QList<int> Rectangle(unsigned char device, int toolbar)
{
    QList<int> values;
    for (const char* field : {"x", "y", "w", "h"}) {
        const QString name = QStringLiteral("toolbar.%1.%2").arg(toolbar).arg(QLatin1String(field));
        values << (Has(device, name) ? Get(device, name).toInt() : -1);
    }
    return values;
}

// After this Rectangle() gives -1 four times, which is what the tests without a result compare
// against.
void ClearRectangle(unsigned char device, int toolbar)
{
    for (const char* field : {"x", "y", "w", "h"})
        Remove(device, QStringLiteral("toolbar.%1.%2").arg(toolbar).arg(QLatin1String(field)));
}
}

// The daemon and the fake desktop live for the whole run, while init() puts settings and static
// values back before every test row. A test queues steps in a DialogScript, calls
// CalibrateToolbar::Calibrate(), which returns once the dialog is finished, and then checks the
// exit code and the stored rectangle.
class TestCalibrateToolbar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void corners_data();
    void corners();
    void earlyLiftKeepsTheCorner();
    void endsWithoutWriting_data();
    void endsWithoutWriting();
    void devicesTheDriverCannotCalibrate();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    FakeDisplayList theDesktop;
    // Declared after theDesktop, whose address it is given, so that it is destroyed first even if
    // cleanupTestCase() did not reset it.
    std::unique_ptr<ScopedPlatformFake<DisplayList>> theDesktopFake;
};

void TestCalibrateToolbar::initTestCase()
{
    theDaemon = StartDaemon();
    QVERIFY(theDaemon);
    theDesktop.list = Screens({QSize(1920, 1080), QSize(1920, 1080)});
    theDesktopFake = std::make_unique<ScopedPlatformFake<DisplayList>>(&theDesktop);
}

void TestCalibrateToolbar::init()
{
    // Static, so a value set by one test would last into the next; earlyLiftKeepsTheCorner()
    // changes it on the way. The short time keeps the held touches quick.
    Callback::theSampleMs = 20;
    // Also shared by all tests: devicesTheDriverCannotCalibrate() leaves an error code behind,
    // which would otherwise still be there for the next one.
    calibrate::exitCode = calibrate::kExitDone;
    Set(0, QStringLiteral("calibration_timeout"), QStringLiteral("20"));
    // The second screen does not start at x = 0, so a dialog placed without regard to the monitor
    // would fail the position check in corners().
    Set(kFirst, QStringLiteral("monitor_number"), QStringLiteral("2"));
    Set(kFirst, QStringLiteral("toolbar.2.name"), QStringLiteral("Keys"));
    ClearRectangle(kFirst, 2);
}

void TestCalibrateToolbar::cleanupTestCase()
{
    theDesktopFake.reset();
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestCalibrateToolbar::corners_data()
{
    QTest::addColumn<QString>("offScreen"); // toolbar.2.off_screen; empty: not set
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<QList<int>>("rectangle");
    const QPoint topLeft(1000, 2000);
    const QPoint bottomRight(4999, 2999);
    // Both corners belong to the rectangle, hence the added one: 4999 - 1000 + 1 = 4000 wide and
    // 2999 - 2000 + 1 = 1000 high.
    const QList<int> raw{1000, 2000, 4000, 1000};
    const QList<int> calibrated{21000, 32000, 4000, 1000};
    QTest::newRow("off the screen: raw") << "1" << topLeft << bottomRight << raw;
    QTest::newRow("off the screen, the other way round") << "1" << bottomRight << topLeft << raw;
    // Here neither touch is the top left corner. The smaller x (1000) comes from the first and the
    // smaller y (2000) from the second, so each axis has to be sorted by itself.
    QTest::newRow("other corners the other way round") << "1" << QPoint(1000, 2999) << QPoint(4999, 2000) << raw;
    QTest::newRow("on the screen: calibrated") << "0" << topLeft << bottomRight << calibrated;
    QTest::newRow("not set: calibrated") << QString() << topLeft << bottomRight << calibrated;
}

void TestCalibrateToolbar::corners()
{
    QFETCH(QString, offScreen);
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    QFETCH(QList<int>, rectangle);
    if (offScreen.isEmpty())
        Remove(kFirst, QStringLiteral("toolbar.2.off_screen"));
    else
        Set(kFirst, QStringLiteral("toolbar.2.off_screen"), offScreen);
    Callback callback;
    RecordFeeder feeder;
    QRect geometry;
    QString title;
    DialogScript script;
    // The dialog is within reach only while the step runs, so the step copies what is to be
    // checked. QCOMPARE leaves its function with a plain return and cannot be used in a lambda
    // that returns bool.
    script.then([&](QDialog& dialog) {
        geometry = dialog.geometry();
        title = dialog.findChild<QLabel*>(QStringLiteral("label"))->text();
        return HoldTouch(feeder, kFirst, first, Calibrated(first))
               && HoldTouch(feeder, kFirst, second, Calibrated(second));
    });
    CalibrateToolbar::Calibrate(kFirst, 2);
    QVERIFY(!script.failed);
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitDone));
    QCOMPARE(Rectangle(kFirst, 2), rectangle);
    // The name comes from toolbar.2.name, which init() sets to "Keys".
    QCOMPARE(title, QStringLiteral("Calibrating Toolbar: Keys"));
    // Centred on monitor 2 (1920..3839 × 0..1079).
    QCOMPARE(geometry.topLeft(), QPoint(2879 - geometry.width() / 2, 539 - geometry.height() / 2));
}

// A corner lifted before it is a sample is touched again; nothing is written until both are in.
void TestCalibrateToolbar::earlyLiftKeepsTheCorner()
{
    Set(kFirst, QStringLiteral("toolbar.2.off_screen"), QStringLiteral("1"));
    Callback callback;
    RecordFeeder feeder;
    DialogScript script;
    script.then([&](QDialog& dialog) {
        // Makes the sample time far longer than the tap, so that the finger is up again before the
        // touch can count. It goes back to 20 before the held touches, which would otherwise be
        // too short as well.
        Callback::theSampleMs = 5000;
        const bool tapped = Tap(feeder, kFirst, QPoint(1, 1));
        Callback::theSampleMs = 20;
        // The visible page tells which corner the dialog is waiting for: "page" must still be
        // showing after the tap, since "page_2" would mean that (1, 1) had been accepted.
        const QString page = dialog.findChild<QWidget*>(QStringLiteral("stackedWidget"))
                                 ->findChild<QWidget*>(QStringLiteral("page"))->isVisible() ? "page" : "page_2";
        // The order of these conditions is the test: first corner, check that nothing is stored
        // yet, second corner. A failure stops the chain before the next touch is sent.
        return tapped && page == QLatin1String("page") && HoldTouch(feeder, kFirst, QPoint(10, 20))
               && Rectangle(kFirst, 2) == QList<int>{-1, -1, -1, -1} && HoldTouch(feeder, kFirst, QPoint(19, 24));
    });
    CalibrateToolbar::Calibrate(kFirst, 2);
    QVERIFY(!script.failed);
    // 19 - 10 + 1 = 10 and 24 - 20 + 1 = 5; a corner left over from the tap would show up as x = 1
    // and y = 1.
    QCOMPARE(Rectangle(kFirst, 2), (QList<int>{10, 20, 10, 5}));
}

void TestCalibrateToolbar::endsWithoutWriting_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<int>("exit");
    QTest::newRow("Escape after the first corner") << true << int(calibrate::kExitDone);
    QTest::newRow("no touch for calibration_timeout") << false << int(calibrate::kExitTimedOut);
}

void TestCalibrateToolbar::endsWithoutWriting()
{
    QFETCH(bool, escape);
    QFETCH(int, exit);
    // Replaces the 20 from init(), so that the row without Escape does not wait long.
    Set(0, QStringLiteral("calibration_timeout"), QStringLiteral("1"));
    Callback callback;
    RecordFeeder feeder;
    DialogScript script;
    script.then([&](QDialog& dialog) {
        if (!HoldTouch(feeder, kFirst, QPoint(10, 20)))
            return false;
        // Returning true without touching or closing anything leaves the dialog open, and only the
        // time-out can then end it.
        return escape ? PressEscape(dialog) : true;
    });
    CalibrateToolbar::Calibrate(kFirst, 2);
    QVERIFY(!script.failed);
    QCOMPARE(calibrate::exitCode, exit);
    // The first corner had been accepted by then, so this shows that half a rectangle is not
    // stored.
    QCOMPARE(Rectangle(kFirst, 2), (QList<int>{-1, -1, -1, -1}));
}

void TestCalibrateToolbar::devicesTheDriverCannotCalibrate()
{
    Callback callback;
    DialogScript script;
    CalibrateToolbar::Calibrate(0, 2);
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitNoSuchDevice));
    // Cleared in between, so that the second check cannot pass or fail on what the first call
    // left.
    calibrate::exitCode = calibrate::kExitDone;
    CalibrateToolbar::Calibrate(kUnplugged, 2);
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitNotConnected));
    // The script has no steps, and the empty list shows that both devices were turned down before
    // a dialog appeared.
    QCOMPARE(script.shown, QStringList());
}

QTEST_MAIN(TestCalibrateToolbar)
#include "tst_calibratetoolbar.moc"
