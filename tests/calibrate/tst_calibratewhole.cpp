// One whole calibration by the program "VORN Calibrate" on a private X server: started with
// device=2 by the test, which holds a touch of that virtual device at each cross as it appears.

#include "calibratefixture.h"
#include "mappedwindow.h"
#include "programrun.h"
#include "xvfbserver.h"

#include "vornapi.h"

#include <QtTest>

using namespace calibratetest;

class TestCalibrateWhole : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void calibratesFourHeldTouches();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestCalibrateWhole::initTestCase()
{
    QVERIFY(QFile::exists(ProgramPath()));
    theDaemon = StartDaemon();
    QVERIFY(theDaemon);
    Set(0, QStringLiteral("interactive_touch"), QStringLiteral("0"));
}

void TestCalibrateWhole::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

// The tool's dialog is mapped once it is connected to the callback, so the touches go in then,
// each held longer than the tool's 750 ms; they come back as the calibration, raw, in touch order.
void TestCalibrateWhole::calibratesFourHeldTouches()
{
    XvfbServer xvfb(QSize(1920, 1080));
    QVERIFY2(xvfb.start(), qPrintable(xvfb.error()));
    Set(0, QStringLiteral("calibration_timeout"), QStringLiteral("20"));
    Set(kFirst, QStringLiteral("calibration_points"), QStringLiteral("4"));
    Set(kFirst, QStringLiteral("calibration_margin"), QStringLiteral("10"));
    ProgramRun program(theDaemon->root(), {QStringLiteral("device=2")}, xvfb.displayName());
    QVERIFY(WaitFor([&] { return WindowIsShown(xvfb.displayName(), QStringLiteral("VORN Calibrate")); }, 15000));
    const QList<QPoint> raws{{320, 280}, {300, 3800}, {3790, 330}, {3810, 3770}};
    for (const QPoint& raw : raws) {
        HXApiInjectTouch(kFirst, unsigned(raw.x()), unsigned(raw.y()), 0, 1);
        QTest::qWait(1500);
        HXApiInjectTouch(kFirst, unsigned(raw.x()), unsigned(raw.y()), 0, 0);
    }
    QCOMPARE(program.finish(), 0);
    QCOMPARE(CalibrationPoints(kFirst, 4), raws);
    QCOMPARE(Get(kFirst, QStringLiteral("calibration_points")), QStringLiteral("4"));
}

QTEST_MAIN(TestCalibrateWhole)
#include "tst_calibratewhole.moc"
