// The calibration's copy in the controllers' EEPROM: the daemon with the scripted USB host and
// emulated ar1xxx-usb and timelink screens, calibrated in-process; each record holds the result,
// is written once, and the write's outcome is the device's eeprom.calibration.writestatus.

#include "calibratefixture.h"
#include "emulatedcontrollers.h"
#include "platformfakes.h"

#include "apitest.h"
#include "librarytarget.h"

#include "calibrate/calibdlg.h"
#include "calibrate/callback.h"
#include "calibrate/exitcode.h"
#include "appkit/eepromcal/fwbcalrecord.h"
#include "calibrate/identifydlg.h"

#include "vornapi.h"

#include <QtTest>

using namespace calibratetest;
using calibrate::CalibDlg;
using calibrate::Callback;

namespace {
// The indexes follow the order of the controller names given to EmulatedControllers in
// initTestCase, so the two places have to change together.
const int kAr1xxx = 0;
const int kTimelink = 1;
// Where each controller's record starts in the emulated memory; init() fills from these offsets
// and the tests read back from them.
const int kAr1xxxRecord = 0x80;
const int kTimelinkRecord = 0;

// Four points near the corners, one for each of the calibration_points set in init(). Raws(100)
// gives (100, 101), (102, 4000), (3900, 105) and (3800, 3700): no number occurs twice, so swapped
// axes or points change the record. Raws(2000) shares no number with it, so the two devices'
// records cannot be mistaken for each other.
QList<QPoint> Raws(int base)
{
    return {QPoint(base, base + 1), QPoint(base + 2, base + 3900), QPoint(base + 3800, base + 5), QPoint(base + 3700, base + 3600)};
}

// The packed record is cut to the stored length for this number of points, so the comparisons
// cover just those bytes.
QByteArray Record(const QList<QPoint>& points)
{
    const FwbcalRecord record = FwbcalPack(FwbcalCalibration{10, 0, points});
    return QByteArray(reinterpret_cast<const char*>(record.data()), FwbcalStoredLength(points.size()));
}

// The ar1xxx write requests (command 0x29) the emulator saw.
int RecordWrites(FakeUsbHost& host, int id)
{
    int writes = 0;
    // The prefix fills the first nine characters of an entry and the next two are skipped, which
    // puts the command at 11. A shorter entry gives an empty or cut text there and does not count.
    for (const QString& entry : host.seen(id))
        writes += entry.startsWith(QStringLiteral("out 01 55")) && entry.mid(11, 2) == QLatin1String("29");
    return writes;
}
}

class TestCalibrateEeprom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void oneDeviceHoldsItsRecord();
    void implicitRunWritesEachRecordOnce();

private:
    unsigned char Handle(int index) const { return static_cast<unsigned char>(theRig->handle(index)); }

    // Members are destroyed in reverse order, so the fake's scope goes before theDesktop, the
    // object it points to.
    std::unique_ptr<EmulatedControllers> theRig;
    FakeDisplayList theDesktop;
    std::unique_ptr<ScopedPlatformFake<DisplayList>> theDesktopFake;
};

void TestCalibrateEeprom::initTestCase()
{
    theRig = std::make_unique<EmulatedControllers>(QStringList{"ar1xxx-usb", "timelink"});
    QCOMPARE(theRig->daemon().run({QStringLiteral("-dbinitonly")}), 0);
    // Has to come before HXApiOpen below, so that the library in this process connects to the
    // rig's daemon.
    QVERIFY(LibraryTarget::useInThisProcess(theRig->daemon()));
    QVERIFY2(theRig->start(), qPrintable(theRig->error()));
    HXApiOpen();
    // HXApiOpen can return before the connection stands, and the settings written in init() need
    // it.
    QVERIFY(apitest::waitUntilConnected());
    theDesktop.list = Screens({QSize(1920, 1080)});
    theDesktopFake = std::make_unique<ScopedPlatformFake<DisplayList>>(&theDesktop);
}

void TestCalibrateEeprom::init()
{
    Callback::theSampleMs = 20;
    CalibDlg::theHideMs = 10;
    // A global that outlives a run. As the test expects this same value afterwards, the check
    // shows that the run did not set another one.
    calibrate::exitCode = calibrate::kExitDone;
    // Counted in seconds: a dialog whose script stalls ends by itself and does not hang the test.
    Set(0, QStringLiteral("calibration_timeout"), QStringLiteral("20"));
    Set(0, QStringLiteral("calibration_confirm"), QStringLiteral("0"));
    for (int index : {kAr1xxx, kTimelink}) {
        const unsigned char device = Handle(index);
        Set(device, QStringLiteral("calibration_points"), QStringLiteral("4"));
        Set(device, QStringLiteral("calibration_margin"), QStringLiteral("10"));
        Set(device, QStringLiteral("eeprom.calibration_on"), QStringLiteral("1"));
        // Reset so that the "1" read after a run was written by that run.
        Set(device, QStringLiteral("eeprom.calibration.writestatus"), QStringLiteral("0"));
        Set(device, QStringLiteral("no_implicit_calibration"), QStringLiteral("0"));
        // Both tests give the ar1xxx screen the same points, so a record left by one would pass as
        // the other's. Filling the place with 0xFF first makes sure that a match was written in
        // the current test.
        QVERIFY(theRig->host().store(theRig->hostId(index), index == kAr1xxx ? kAr1xxxRecord : kTimelinkRecord,
                                     QByteArray(42, char(0xFF))));
    }
    // Comes last, so that requests caused by the settings and the fill are not counted; one test
    // expects the untouched screen's list to be empty.
    theRig->host().clear();
}

void TestCalibrateEeprom::cleanupTestCase()
{
    theDesktopFake.reset();
    HXApiClose();
    if (theRig)
        QVERIFY(theRig->daemon().stop());
}

void TestCalibrateEeprom::oneDeviceHoldsItsRecord()
{
    const unsigned char device = Handle(kAr1xxx);
    Callback callback;
    RecordFeeder feeder;
    DialogScript script;
    // The steps are laid out beforehand because Calibrate comes back when the run is over, and the
    // dialogs are served in between.
    script.then(TouchTargets(feeder, device, Raws(100)));
    CalibDlg::Calibrate(device);
    QVERIFY(!script.failed);
    QCOMPARE(calibrate::exitCode, int(calibrate::kExitDone));
    const QByteArray expected = Record(Raws(100));
    QCOMPARE(theRig->host().memory(theRig->hostId(kAr1xxx), kAr1xxxRecord, expected.size()).toHex(), expected.toHex());
    QCOMPARE(Get(device, QStringLiteral("eeprom.calibration.writestatus")), QStringLiteral("1"));
    // The other screen was not calibrated: its EEPROM saw nothing.
    QCOMPARE(theRig->host().seen(theRig->hostId(kTimelink)), QStringList());
}

// Two devices in one run: the first record is written at the end of its own dialog only, not
// again at the end of the second.
void TestCalibrateEeprom::implicitRunWritesEachRecordOnce()
{
    calibrate::IdentifyDlg::theForceCalibration = true;
    Callback callback;
    RecordFeeder feeder;
    // Stays at -1 if the second dialog is not reached, which the check for a count above 0 then
    // catches.
    int writesAfterTheFirst = -1;
    DialogScript script;
    // This step runs when the second dialog is up, so the count it takes is what the first
    // dialog's end has written. It then builds the touches for the second screen and applies them
    // to the dialog at once, handing on their result.
    script.then(TouchTargets(feeder, Handle(kAr1xxx), Raws(100))).then([&](QDialog& dialog) {
        writesAfterTheFirst = RecordWrites(theRig->host(), theRig->hostId(kAr1xxx));
        return TouchTargets(feeder, Handle(kTimelink), Raws(2000))(dialog);
    });
    CalibDlg::Calibrate(0);
    QVERIFY(!script.failed);
    QCOMPARE(script.shown, (QStringList{"CalibDlg", "CalibDlg"}));
    QVERIFY(writesAfterTheFirst > 0);
    // One record may take several write requests, so the test does not expect a fixed number, just
    // that the count has not grown since the second dialog came up.
    QCOMPARE(RecordWrites(theRig->host(), theRig->hostId(kAr1xxx)), writesAfterTheFirst);
    const QByteArray first = Record(Raws(100));
    const QByteArray second = Record(Raws(2000));
    QCOMPARE(theRig->host().memory(theRig->hostId(kAr1xxx), kAr1xxxRecord, first.size()).toHex(), first.toHex());
    QCOMPARE(theRig->host().memory(theRig->hostId(kTimelink), kTimelinkRecord, second.size()).toHex(), second.toHex());
    for (int index : {kAr1xxx, kTimelink})
        QCOMPARE(Get(Handle(index), QStringLiteral("eeprom.calibration.writestatus")), QStringLiteral("1"));
}

QTEST_MAIN(TestCalibrateEeprom)
#include "tst_calibrateeeprom.moc"
