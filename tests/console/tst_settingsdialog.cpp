// The Settings dialog against the real daemon: each device's values with their defaults and
// clamps, nothing written while loading, one write per user change of a control (the port once
// per keystroke), the port field of serial devices, adding a serial device, renaming, and the
// programs and page its buttons start.

#include "consolefixture.h"
#include "modalanswer.h"

#include "console/agentlauncher.h"
#include "console/rename.h"
#include "console/settings.h"
#include "console/supported.h"

#include "platform/pathmapper.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace {
const unsigned char kUsb = 7;
const unsigned char kSerial = 8;
const int kSerialController = 3;
const QString kPort = "/dev/tty.usbserial-A1";

// The values a device shows, as a user reads them.
struct Shown
{
    QString clickMode;
    QString monitor;
    QString points;
    int margin;
    bool operator==(const Shown& other) const
    {
        return clickMode == other.clickMode && monitor == other.monitor && points == other.points
               && margin == other.margin;
    }
};

char* toString(const Shown& shown)
{
    return QTest::toString(QString("%1 | %2 | %3 | %4").arg(shown.clickMode, shown.monitor, shown.points).arg(shown.margin));
}

Shown shown(QWidget& dialog)
{
    return {control<QComboBox>(dialog, "theClickMode")->currentText(), control<QComboBox>(dialog, "theMonitor")->currentText(),
            control<QComboBox>(dialog, "thePoints")->currentText(), control<QSpinBox>(dialog, "theMargin")->value()};
}

QStringList entries(QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

const char* const kDeviceValues[] = {"click_mode", "monitor_number", "calibration_points.next", "calibration_margin.next"};
}

Q_DECLARE_METATYPE(Shown)

class TestSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saysWhatItIs();
    void showsTheDeviceValues_data();
    void showsTheDeviceValues();
    void selectingADeviceWritesNothing();
    void controlsWriteOnUserChanges_data();
    void controlsWriteOnUserChanges();
    void portTypesToTheDriverPerKeystroke();
    void serialDevicesAreAdded();
    void renameStoresTheNameAsTyped_data();
    void renameStoresTheNameAsTyped();
    void buttonsStartTheirPrograms_data();
    void buttonsStartTheirPrograms();
    void manualAndSupported();

private:
    // A dialog on the device, with the settings changes made so far taken.
    std::unique_ptr<Settings> open(unsigned char device = kUsb);
    int changes();

    std::unique_ptr<ConsoleFixture> theFixture;
};

void TestSettingsDialog::initTestCase()
{
    Q_INIT_RESOURCE(daemon);
    theFixture.reset(new ConsoleFixture({kUsb, kSerial}, ConsoleFixture::serialControllerType(kSerialController)));
    QVERIFY2(theFixture->start(), qPrintable(theFixture->error()));
    QVERIFY(ConsoleFixture::set(0, "monitorsetupcount", "2"));
    QVERIFY(ConsoleFixture::set(0, "monitorsetupname-1", "Built-in Retina Display"));
    QVERIFY(ConsoleFixture::set(0, "monitorsetupname-2", "DELL U2720Q"));
    QVERIFY(ConsoleFixture::set(kSerial, "port_type", "serial"));
    QVERIFY(ConsoleFixture::set(kSerial, "rs232.port", kPort));
    QVERIFY(ConsoleFixture::set(kSerial, "device_name", "Serial overlay"));
}

void TestSettingsDialog::init()
{
    for (const unsigned char device : {kUsb, kSerial}) {
        for (const char* name : kDeviceValues)
            ConsoleFixture::remove(device, name);
    }
    ConsoleFixture::remove(0, "appdir.mac");
}

void TestSettingsDialog::cleanup()
{
    QDir(PathMapper::map("/Applications")).removeRecursively();
}

std::unique_ptr<Settings> TestSettingsDialog::open(unsigned char device)
{
    std::unique_ptr<Settings> dialog(new Settings(nullptr));
    QComboBox* devices = control<QComboBox>(*dialog, "theDevice");
    devices->setCurrentIndex(devices->findData(device));
    dialog->show();
    changes();
    return dialog;
}

int TestSettingsDialog::changes()
{
    if (!theFixture->drain())
        qWarning("the records were not drained");
    return theFixture->takeSettingsChanges();
}

// What the dialog is, not what might come one day.
void TestSettingsDialog::saysWhatItIs()
{
    std::unique_ptr<Settings> dialog = open();
    QCOMPARE(control<QLabel>(*dialog, "label")->text(),
             QStringLiteral("The settings of each touch device that are changed most often.\n"
                            "Every change is stored at once; vornutils reads and writes all the others."));
}

void TestSettingsDialog::showsTheDeviceValues_data()
{
    QTest::addColumn<QStringList>("stored"); // click_mode, monitor_number, points, margin; "-" none
    QTest::addColumn<Shown>("expected");

    QTest::newRow("nothing stored") << QStringList{"-", "-", "-", "-"} << Shown{"Click & drag", "", "4", 10};
    QTest::newRow("stored values") << QStringList{"2", "2", "25", "12"} << Shown{"Point & click", "2 - DELL U2720Q", "25", 12};
    QTest::newRow("no click") << QStringList{"3", "1", "9", "5"} << Shown{"No click", "1 - Built-in Retina Display", "9", 5};
    QTest::newRow("an unknown click mode") << QStringList{"7", "-", "-", "-"} << Shown{"Click & drag", "", "4", 10};
    QTest::newRow("a monitor beyond the layout") << QStringList{"-", "3", "-", "-"} << Shown{"Click & drag", "", "4", 10};
    QTest::newRow("margin 0 shows 1") << QStringList{"-", "-", "-", "0"} << Shown{"Click & drag", "", "4", 1};
    QTest::newRow("margin 20 shows 15") << QStringList{"-", "-", "-", "20"} << Shown{"Click & drag", "", "4", 15};
}

void TestSettingsDialog::showsTheDeviceValues()
{
    QFETCH(QStringList, stored);
    QFETCH(Shown, expected);
    for (int i = 0; i < stored.size(); ++i) {
        if (stored.at(i) != "-")
            QVERIFY(ConsoleFixture::set(kUsb, kDeviceValues[i], stored.at(i)));
    }
    QStringList before;
    for (const char* name : kDeviceValues)
        before << ConsoleFixture::get(kUsb, name);
    std::unique_ptr<Settings> dialog = open();
    QCOMPARE(shown(*dialog), expected);
    QCOMPARE(entries(control<QComboBox>(*dialog, "theMonitor")),
             (QStringList{"1 - Built-in Retina Display", "2 - DELL U2720Q"}));
    QCOMPARE(entries(control<QComboBox>(*dialog, "theTouchInterface")), QStringList{"Touch"});
    QVERIFY(!control<QComboBox>(*dialog, "theTouchInterface")->isEnabled());
    // Clamped or defaulted values are shown, not written back.
    QCOMPARE(changes(), 0);
    for (int i = 0; i < stored.size(); ++i)
        QCOMPARE(ConsoleFixture::get(kUsb, kDeviceValues[i]), before.at(i));
}

void TestSettingsDialog::selectingADeviceWritesNothing()
{
    QVERIFY(ConsoleFixture::set(kUsb, "click_mode", "1"));
    QVERIFY(ConsoleFixture::set(kUsb, "monitor_number", "2"));
    QVERIFY(ConsoleFixture::set(kSerial, "monitor_number", "9"));
    QVERIFY(ConsoleFixture::set(kSerial, "calibration_margin.next", "30"));
    std::unique_ptr<Settings> dialog = open(kUsb);
    QCOMPARE(entries(control<QComboBox>(*dialog, "theDevice")), (QStringList{"7 - Virtual touch device", "8 - Serial overlay"}));
    QCOMPARE(shown(*dialog), (Shown{"Move then click", "2 - DELL U2720Q", "4", 10}));

    QComboBox* devices = control<QComboBox>(*dialog, "theDevice");
    devices->setCurrentIndex(devices->findData(kSerial));
    QCOMPARE(shown(*dialog), (Shown{"Click & drag", "", "4", 15}));
    devices->setCurrentIndex(devices->findData(kUsb));
    QCOMPARE(shown(*dialog), (Shown{"Move then click", "2 - DELL U2720Q", "4", 10}));
    QCOMPARE(changes(), 0);
    QCOMPARE(ConsoleFixture::get(kSerial, "monitor_number"), QString("9"));
    QCOMPARE(ConsoleFixture::get(kSerial, "calibration_margin.next"), QString("30"));
}

void TestSettingsDialog::controlsWriteOnUserChanges_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("entry"); // the entry chosen, or the spin box's new value
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("click mode") << "theClickMode" << 3 << "click_mode" << "3";
    QTest::newRow("click mode back to click and drag") << "theClickMode" << 0 << "click_mode" << "0";
    QTest::newRow("points") << "thePoints" << 2 << "calibration_points.next" << "25";
    QTest::newRow("monitor") << "theMonitor" << 1 << "monitor_number" << "2";
    QTest::newRow("margin") << "theMargin" << 12 << "calibration_margin.next" << "12";
}

void TestSettingsDialog::controlsWriteOnUserChanges()
{
    QFETCH(QString, control);
    QFETCH(int, entry);
    QFETCH(QString, name);
    QFETCH(QString, value);
    // Start from another value, so that each choice is a change.
    QVERIFY(ConsoleFixture::set(kUsb, "click_mode", "2"));
    QVERIFY(ConsoleFixture::set(kUsb, "calibration_points.next", "9"));
    const QString other = ConsoleFixture::get(kSerial, name);
    std::unique_ptr<Settings> dialog = open();
    if (QSpinBox* box = dialog->findChild<QSpinBox*>(control))
        box->setValue(entry);
    else
        ::control<QComboBox>(*dialog, qPrintable(control))->setCurrentIndex(entry);
    QCOMPARE(changes(), 1);
    QCOMPARE(ConsoleFixture::get(kUsb, name), value);
    // The other device keeps its values.
    QCOMPARE(ConsoleFixture::get(kSerial, name), other);
}

void TestSettingsDialog::portTypesToTheDriverPerKeystroke()
{
    std::unique_ptr<Settings> usb = open(kUsb);
    QVERIFY(!control<QLineEdit>(*usb, "thePort")->isVisible());
    QVERIFY(!control<QWidget>(*usb, "thePortLabel")->isVisible());
    usb.reset();

    std::unique_ptr<Settings> dialog = open(kSerial);
    QLineEdit* port = control<QLineEdit>(*dialog, "thePort");
    QVERIFY(port->isVisible());
    QVERIFY(control<QWidget>(*dialog, "thePortLabel")->isVisible());
    QCOMPARE(port->text(), kPort);
    QCOMPARE(changes(), 0);

    port->clear();
    QStringList stored;
    for (const char key : QByteArray("COM")) {
        QTest::keyClick(port, key);
        QVERIFY(theFixture->drain());
        stored << ConsoleFixture::get(kSerial, "rs232.port");
    }
    QCOMPARE(stored, (QStringList{"C", "CO", "COM"}));
    QCOMPARE(changes(), 3);
    QVERIFY(ConsoleFixture::set(kSerial, "rs232.port", kPort));
}

void TestSettingsDialog::serialDevicesAreAdded()
{
    {
        std::unique_ptr<Settings> dialog = open();
        QPushButton* add = control<QPushButton>(*dialog, "theAddSerial");
        QVERIFY(add->isVisible());
        QCOMPARE(add->text(), QString("Add &Serial Device"));
        add->click();
        QComboBox* devices = control<QComboBox>(*dialog, "theDevice");
        QCOMPARE(devices->count(), 3);
        const unsigned char added = static_cast<unsigned char>(devices->currentData().toInt());
        QVERIFY(added != kUsb && added != kSerial);
        QCOMPARE(devices->currentText(), QString("%1 - Serial touch screen").arg(added));
        // Its values are loaded: a device of the serial type shows its port.
        QVERIFY(control<QLineEdit>(*dialog, "thePort")->isVisible());
        QCOMPARE(HXApiDeleteDevice(added), 1);
    }
    // Without a serial controller type there is nothing to add.
    QVERIFY(ConsoleFixture::set(0, "number_of_controllers", "2"));
    std::unique_ptr<Settings> dialog = open();
    QVERIFY(!control<QPushButton>(*dialog, "theAddSerial")->isVisible());
    QVERIFY(ConsoleFixture::set(0, "number_of_controllers", QString::number(kSerialController)));
}

void TestSettingsDialog::renameStoresTheNameAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entry");

    QTest::newRow("a name") << "Lobby kiosk" << true << "Lobby kiosk" << "7 - Lobby kiosk";
    QTest::newRow("beyond Latin-1, as typed") << "Écran 東京" << true << "Écran 東京" << "7 - Écran 東京";
    QTest::newRow("the empty name") << "" << true << "" << "7 - ";
    QTest::newRow("cancel keeps the name") << "Not taken" << false << "Virtual touch device" << "7 - Virtual touch device";
}

void TestSettingsDialog::renameStoresTheNameAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    ConsoleFixture::remove(kUsb, "device_name");
    std::unique_ptr<Settings> dialog = open(kSerial);
    QComboBox* devices = control<QComboBox>(*dialog, "theDevice");
    devices->setCurrentIndex(devices->findData(kUsb));

    QString offered;
    answerNextModal(this, [&](QWidget* modal) {
        Rename* rename = qobject_cast<Rename*>(modal);
        QVERIFY(rename);
        offered = rename->GetName();
        QCOMPARE(rename->parentWidget(), dialog.get());
        control<QLineEdit>(*rename, "lineEdit")->setText(typed);
        QDialogButtonBox* buttons = control<QDialogButtonBox>(*rename, "buttonBox");
        buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    control<QToolButton>(*dialog, "theEditDeviceName")->click();
    QCOMPARE(offered, QString("Virtual touch device"));
    QCOMPARE(ConsoleFixture::get(kUsb, "device_name"), stored);
    QCOMPARE(devices->currentText(), entry);
    QCOMPARE(devices->currentData().toInt(), int(kUsb));
    ConsoleFixture::remove(kUsb, "device_name");
}

void TestSettingsDialog::buttonsStartTheirPrograms_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("folder"); // appdir.mac
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("calibrate") << "theCalibrate" << "" << AgentLauncher::kCalibrate << QStringList{"device=8"};
    QTest::newRow("configure, whatever the device") << "theConfigure" << "" << AgentLauncher::kCalibrate << QStringList();
    QTest::newRow("test") << "theTest" << "" << AgentLauncher::kTest << QStringList{"--device=8"};
    QTest::newRow("test from appdir.mac") << "theTest" << "/Apps/VORN" << AgentLauncher::kTest << QStringList{"--device=8"};
}

void TestSettingsDialog::buttonsStartTheirPrograms()
{
    QFETCH(QString, button);
    QFETCH(QString, folder);
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    if (!folder.isEmpty())
        QVERIFY(ConsoleFixture::set(0, "appdir.mac", folder));
    const QString program = ConsoleFixture::toolPath(folder.isEmpty() ? "/Applications/Utilities" : folder, tool);
    QVERIFY(ConsoleFixture::makeProgram(program));
    std::unique_ptr<Settings> dialog = open(kSerial);
    const int before = theFixture->commands.calls().size();
    control<QPushButton>(*dialog, qPrintable(button))->click();
    const QList<RecordingCommandRunner::Call> calls = theFixture->commands.calls().mid(before);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().program, program);
    QCOMPARE(calls.first().arguments, arguments);
    QVERIFY(calls.first().detached);
    QCOMPARE(calls.first().workingFolder, QCoreApplication::applicationDirPath());
    QDir(PathMapper::map("/Apps")).removeRecursively();
}

void TestSettingsDialog::manualAndSupported()
{
    std::unique_ptr<Settings> dialog = open();
    control<QPushButton>(*dialog, "theManual")->click();
    // The suite's own installed README, under the root the host maps, as a file address.
    const QString readme = PathMapper::map("/usr/share/doc/vorn/README.md");
    QCOMPARE(theFixture->workspace.opened(), QStringList{QUrl::fromLocalFile(readme).toString()});

    // Each press shows a list of its own, owned by the dialog and left open without waiting.
    QPushButton* supported = control<QPushButton>(*dialog, "theBtnSupported");
    supported->click();
    supported->click();
    const QList<Supported*> lists = dialog->findChildren<Supported*>();
    QCOMPARE(lists.size(), 2);
    for (Supported* list : lists) {
        QVERIFY(list->isVisible());
        QVERIFY(list->isModal());
        list->reject();
        QVERIFY(!list->isVisible());
    }
    QCOMPARE(dialog->findChildren<Supported*>().size(), 2);
    // OK only closes: nothing is written.
    control<QDialogButtonBox>(*dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(changes(), 0);
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
