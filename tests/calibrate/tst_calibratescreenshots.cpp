// How the three dialogs of "VORN Calibrate" look on a 1920 × 1080 screen, saved under the build
// folder's screenshots/ for a person to judge.

#include "calibratefixture.h"
#include "platformfakes.h"
#include "screenshot.h"

#include "calibrate/calibdlg.h"
#include "calibrate/calibratetoolbar.h"
#include "calibrate/callback.h"
#include "calibrate/identifydlg.h"

#include "vornapi.h"

#include <QtTest>

using namespace calibratetest;

// One daemon serves the whole run: initTestCase() writes the settings for the device and toolbar
// shown, dialogs() shows and saves one window after another, and cleanupTestCase() closes the API
// before it stops the daemon.
class TestCalibrateScreenshots : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void dialogs();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    FakeDisplayList theDesktop;
};

void TestCalibrateScreenshots::initTestCase()
{
    theDaemon = StartDaemon();
    QVERIFY(theDaemon);
    theDesktop.list = Screens({QSize(1920, 1080)});
    Set(kFirst, QStringLiteral("calibration_points"), QStringLiteral("4"));
    // The daemon's default margin: the first cross still shows whole in the corner.
    Set(kFirst, QStringLiteral("calibration_margin"), QStringLiteral("0"));
    Set(kFirst, QStringLiteral("monitor_number"), QStringLiteral("1"));
    // The number in the key has to match the toolbar 1 that dialogs() passes to CalibrateToolbar,
    // just as monitor_number 1 has to match the single screen in theDesktop.
    Set(kFirst, QStringLiteral("toolbar.1.name"), QStringLiteral("Function keys"));
}

void TestCalibrateScreenshots::cleanupTestCase()
{
    // Qt Test calls this function even when initTestCase() failed, so theDaemon can be null below.
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestCalibrateScreenshots::dialogs()
{
    // Declared before the dialogs and therefore destroyed after them, so the fake desktop stays in
    // place for their whole life.
    const ScopedPlatformFake<DisplayList> desktop(&theDesktop);
    calibrate::Callback callback;
    calibrate::CalibDlg calibration(kFirst);
    calibrate::IdentifyDlg identification(0, 0);
    calibrate::CalibrateToolbar toolbar(kFirst, 1);
    const QList<std::pair<QWidget*, QString>> windows{{&calibration, QStringLiteral("calibrate-calibdlg")},
                                                      {&identification, QStringLiteral("calibrate-identifydlg")},
                                                      {&toolbar, QStringLiteral("calibrate-toolbar")}};
    for (const auto& [window, name] : windows) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(!saveScreenshot(*window, name).isEmpty(), qPrintable(name));
        // Hidden before the next one is shown, so that no dialog covers another in the pictures.
        window->hide();
    }
}

QTEST_MAIN(TestCalibrateScreenshots)
#include "tst_calibratescreenshots.moc"
