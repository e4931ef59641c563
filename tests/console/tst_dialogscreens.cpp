// Screenshots of the console dialogs with the content a user would see: devices of several
// kinds, a monitor layout, toolbars with a finger on one of them, the change history and the
// versions. Each is saved as <build folder>/screenshots/console-<name>.png for a person to judge.

#include "consolefixture.h"
#include "screenshot.h"

#include "console/about.h"
#include "console/diagnostics.h"
#include "console/history.h"
#include "console/rename.h"
#include "console/settings.h"
#include "console/status.h"
#include "console/supported.h"
#include "console/toolbars.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {
const unsigned char kTouchScreen = 1;
const unsigned char kPanel = 2;
const unsigned char kOverlay = 3;
// The id of a controller row, not a device number, although its value equals the overlay's.
const int kSerialController = 3;
const QString kSerialPort = "/dev/tty.usbserial-B2";

}

class TestDialogScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void status();
    void diagnostics();
    void settings();
    void rename();
    void supported();
    void toolbars();
    void history();
    void about();

private:
    // Shows the dialog, lets it paint and saves it.
    void save(QWidget& dialog, const QString& name);

    // Built once and shared by all the tests. Nothing is reset between them, so a test that
    // changes the driver's state has to put it back, as toolbars() does by lifting its finger.
    std::unique_ptr<ConsoleFixture> theFixture;
};

void TestDialogScreens::initTestCase()
{
    Q_INIT_RESOURCE(daemon);
    // The rows go into the database before the daemon starts. Connection 4 belongs to the serial
    // controller and has the port as its key, and the setting row names the same connection 4 and
    // the same port; the ids and the port must agree for the device to be found.
    QStringList statements = ConsoleFixture::serialControllerType(kSerialController);
    // A serial device is known by its port.
    statements << ConsoleFixture::devicesOf(1, {kTouchScreen})
               << QString("insert into vorn_connection (id, id_vorn_controller, connection_key) values (4, %1, '%2')")
                      .arg(kSerialController)
                      .arg(kSerialPort)
               << QString("insert into vorn_setting (name, value, id_vorn_connection, is_connection_specific) "
                          "values ('rs232.port', '%1', 4, 1)")
                      .arg(kSerialPort);
    // The panel and the overlay are given as device numbers, while the touch screen comes in
    // through the statements.
    theFixture.reset(new ConsoleFixture({kPanel, kOverlay}, statements));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
    // Each list alternates names and values. Number 0 holds the monitor layout and the release,
    // the others a device's own settings. The panel and the overlay share monitor 2, in segments 1
    // and 2 of its 2x1 map.
    const QList<QPair<unsigned char, QStringList>> values{
        {0, {"monitorsetupcount", "2", "monitorsetupname-1", "Built-in Retina Display", "monitorsetupname-2", "DELL U2720Q",
             "monitor_segment_map.2", "2x1", "release", "6.0.2 (March 2025)"}},
        {kTouchScreen, {"device_name", "Lobby kiosk", "monitor_number", "1"}},
        {kPanel, {"device_name", "Front panel", "monitor_number", "2", "monitor_segment", "1", "click_mode", "1",
                  "calibration_points.next", "9", "calibration_margin.next", "8"}},
        {kOverlay, {"device_name", "Serial overlay", "port_type", "serial", "rs232.port", "/dev/tty.usbserial-A1",
                    "monitor_number", "2", "monitor_segment", "2"}},
    };
    for (const auto& device : values) {
        // Steps through the pairs; the bound on i + 1 keeps a last name without a value from being
        // read past the end.
        for (int i = 0; i + 1 < device.second.size(); i += 2)
            QVERIFY(ConsoleFixture::set(device.first, device.second.at(i), device.second.at(i + 1)));
    }
    const QStringList toolbars{"Navigation", "Keypad", "Volume"};
    // The toolbars start at x = 4000, 24000 and 44000 and are 14000 wide, so 6000 stays free
    // between neighbours. They have 4, 3 and 2 columns, and the keypad, n = 1, has 3 rows.
    for (int n = 0; n < toolbars.size(); ++n) {
        const QStringList fields{"name", toolbars.at(n), "x", QString::number(4000 + 20000 * n), "y", "52000", "w", "14000",
                                 "h", "9000", "columns", QString::number(4 - n), "rows", n == 1 ? "3" : "1",
                                 "off_screen", "0", "enabled", "1"};
        for (int i = 0; i + 1 < fields.size(); i += 2)
            QVERIFY(ConsoleFixture::set(kPanel, QString("toolbar.%1.%2").arg(n).arg(fields.at(i)), fields.at(i + 1)));
    }
    // The toolbars are numbered from 0, so a count of 3 covers toolbar.0 to toolbar.2.
    QVERIFY(ConsoleFixture::set(kPanel, "toolbars.count", QString::number(toolbars.size())));
}

// A failed check in here returns from this helper alone. The test is marked as failed, but its
// caller goes on to the next screenshot.
void TestDialogScreens::save(QWidget& dialog, const QString& name)
{
    dialog.show();
    // A window that is not yet exposed may have painted nothing, so the screenshot waits for it.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY2(!saveScreenshot(dialog, "console-" + name).isEmpty(), qPrintable(name));
}

void TestDialogScreens::status()
{
    Status dialog(nullptr);
    save(dialog, "status");
}

void TestDialogScreens::diagnostics()
{
    // Set before the dialog is built. A minute is far longer than the four screenshots take, so
    // the end of the analysis does not change the page in between.
    Diagnostics::analysisMs = 60000;
    Diagnostics dialog(nullptr);
    QStackedWidget* pages = dialog.findChild<QStackedWidget*>("stackedWidget");
    const QStringList names{"analyzing", "pattern", "two-fingers", "finished"};
    // The names follow the order of the pages, index 0 being the analysis and 3 the end.
    // QStackedWidget ignores an index it does not have, so a name too many would save the previous
    // page again.
    for (int page = 0; page < names.size(); ++page) {
        pages->setCurrentIndex(page);
        save(dialog, "diagnostics-" + names.at(page));
    }
}

void TestDialogScreens::settings()
{
    Settings dialog(nullptr);
    QComboBox* devices = dialog.findChild<QComboBox*>("theDevice");
    // The items carry the device number as their data. For an unknown device findData gives -1,
    // which clears the selection, and the screenshot would show no device.
    devices->setCurrentIndex(devices->findData(kPanel));
    save(dialog, "settings");
    devices->setCurrentIndex(devices->findData(kOverlay));
    save(dialog, "settings-serial");
}

void TestDialogScreens::rename()
{
    Rename dialog(nullptr);
    dialog.SetName("Front panel");
    save(dialog, "rename");
}

void TestDialogScreens::supported()
{
    Supported dialog(nullptr);
    save(dialog, "supported");
}

void TestDialogScreens::toolbars()
{
    Toolbars dialog(nullptr);
    QComboBox* devices = dialog.findChild<QComboBox*>("theCBDevice");
    devices->setCurrentIndex(devices->findData(kPanel));
    QTreeWidget* list = dialog.findChild<QTreeWidget*>("theTWToolbars");
    QCOMPARE(list->topLevelItemCount(), 3);
    // Clears whatever the dialog selected itself, so that the keypad, item 1, is the one selected
    // toolbar.
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    // A finger on the second column of the keypad's middle row.
    const _PointerEvent down = pointerrecords::toolbarRecord(kPanel, 0, 1, 1, 1, true);
    QCOMPARE(HXApiPostPointerEvent(&down), 1);
    // The press has to be through before the screenshot, or the touched button would not show.
    QVERIFY(theFixture->drain());
    save(dialog, "toolbars");
    dialog.findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
    save(dialog, "toolbars-layout");
    // The same cell with the last argument false lifts the finger again, so the daemon shared with
    // the later tests holds no touch.
    const _PointerEvent up = pointerrecords::toolbarRecord(kPanel, 0, 1, 1, 1, false);
    QCOMPARE(HXApiPostPointerEvent(&up), 1);
    QVERIFY(theFixture->drain());
}

void TestDialogScreens::history()
{
    History dialog(nullptr);
    save(dialog, "history");
}

void TestDialogScreens::about()
{
    About dialog(nullptr);
    save(dialog, "about");
}

QTEST_MAIN(TestDialogScreens)
#include "tst_dialogscreens.moc"
