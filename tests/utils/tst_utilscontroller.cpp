// The utility's controller commands against the daemon with a scripted USB screen (the scripted
// USB host of vornfakeusb): HID feature reports, the Weida version query, the USB device list;
// the calibration report's settings section and the refusals of readeepromcal; unload.

#include "utilstest.h"

#include "emulatedcontrollers.h"
#include "fakeusbhost.h"
#include "probeclient.h"

#include <QElapsedTimer>

using namespace utilstest;

namespace {
// A virtual device, and one of a controller type without calibration settings.
const unsigned char kVirtual = 3;
// Both numbers are ids of the vorn_connection rows that initTestCase inserts, and they serve as
// the device handles in the commands, so a change here needs the same change there.
const unsigned char kBare = 4;

// The head that the calibreport outputs compared in full share. The comparison is exact, so the
// trailing spaces count.
const QByteArray kSettingsSection = "\nCalibration report\n------------------\n\n"
                                    "vorn settings:       \n-------------------\n";
}

// Qt Test runs the slots in the order declared, all on one daemon, one scripted host and one
// plugged screen. Settings and scripted answers outlive the case that made them, so each case
// clears the host's record or sets the values it depends on.
class TestUtilsController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void usbDevices();
    void setFeature();
    void getFeature();
    void weidaVersion();
    void calibrationReportFromSettings();
    void calibrationReportWithoutFramework();
    void readEepromCalRefusals_data();
    void readEepromCalRefusals();
    void unloadReachesEveryClient();

private:
    // Declared before theHost, which is built on this daemon's process: members are destroyed in
    // reverse order, so the host goes first.
    std::unique_ptr<DaemonProcess> theDaemon;
    std::unique_ptr<FakeUsbHost> theHost;
    // The scripted host's id for the plugged device, used to script answers and read back
    // transfers. The daemon's handle for the same device is theScreen.
    int theUsbId = 0;
    unsigned char theScreen = 0;
};

void TestUtilsController::initTestCase()
{
    theDaemon = StartDaemon(
        [](DaemonProcess& daemon) {
            // Connection 3 belongs to controller type 2, connection 4 to the new type 50, for
            // which no settings are inserted.
            sqlOnFile(daemon.databaseFile(), {"insert into vorn_controller (id, name) values (50, 'Bare')",
                                              "insert into vorn_connection (id, id_vorn_controller, connection_key) values "
                                              "(3, 2, 'virtual.three'), (4, 50, 'bare.four')"});
        },
        FakeUsbHost::program());
    // QVERIFY leaves the function on failure, so the null pointer is not dereferenced below.
    QVERIFY(theDaemon);
    theHost = std::make_unique<FakeUsbHost>(theDaemon->process());
    // weidaVersion expects the manufacturer string given here in the utility's output.
    theUsbId = theHost->plug(0x0eef, 0x7224, 1, EmulatedControllers::descriptor(), QStringLiteral("Touch Panels Ltd"));
    QVERIFY(theUsbId > 0);
    theScreen = ConnectedDeviceBesides({kVirtual});
    QVERIFY(theScreen != 0);
}

void TestUtilsController::cleanupTestCase()
{
    // The host is released while the daemon's process still exists, and the library's connection
    // is closed before the daemon stops.
    theHost.reset();
    HXApiClose();
    // This slot runs even when initTestCase failed, so there may be no daemon to stop.
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestUtilsController::usbDevices()
{
    const Run result = run(*theDaemon, {"usbdevices"});
    // The ids are printed without padding: 0x0eef comes out as 0xeef.
    QCOMPARE(result.out, QByteArray("VID:0xeef PID:0x7224\n"));
    // This command reports success as 1, while hidsetfeature and hidgetfeature report it as 0.
    QCOMPARE(result.status, 1);
    ExpectUsage(run(*theDaemon, {"usbdevices", "all"}));

    // A bus without devices: success all the same, with a word why nothing is listed.
    DaemonProcess bare;
    bare.setProgram(FakeUsbHost::program());
    // The order matters: the first run only creates the database and must exit with 0 before the
    // daemon is started on it. Nothing is plugged into this one's host.
    QVERIFY(bare.isValid() && bare.run({"-dbinitonly"}) == 0 && bare.start());
    const Run empty = run(bare, {"usbdevices"});
    QCOMPARE(empty.out, QByteArray());
    QCOMPARE(empty.err, QByteArray("The driver lists no USB devices\n"));
    QCOMPARE(empty.status, 1);
}

void TestUtilsController::setFeature()
{
    theHost->clear();
    Run result = run(*theDaemon, On(theScreen, {"hidsetfeature", "0", "F2"}));
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
    // A HID SET_REPORT request: 21 is a class request to an interface, 09 the request, 03f2 the
    // feature type with report id F2, then index 0, length 1 and the data. The length counts the
    // id byte, which is also the only data byte.
    QCOMPARE(theHost->setups(theUsbId), QStringList{"21 09 03f2 0000 0001 f2"});

    // Bad data is refused before anything is sent.
    theHost->clear();
    // Half a byte is a data error, whereas XY below, which is not hexadecimal at all, gets the
    // usage text.
    result = run(*theDaemon, On(theScreen, {"hidsetfeature", "0", "F"}));
    QCOMPARE(result.err, QByteArray("Data format error\n"));
    QCOMPARE(result.status, 255);
    result = run(*theDaemon, On(theScreen, {"hidsetfeature", "0", "XY"}));
    ExpectUsage(result);
    // The record was cleared once before both refusals, so the empty list covers the two of them.
    QCOMPARE(theHost->setups(theUsbId), QStringList());

    // A device with no USB interface: the daemon's error.
    result = run(*theDaemon, On(kVirtual, {"hidsetfeature", "0", "F2"}));
    QCOMPARE(result.err, QByteArray("Not connected\n"));
    QCOMPARE(result.status, 255);
    result = run(*theDaemon, {"nodevice", "hidsetfeature", "0", "F2"});
    QCOMPARE(result.err, QByteArray("Device not found\n"));
    QCOMPARE(result.status, 255);
}

void TestUtilsController::getFeature()
{
    // A shorter answer than asked for: the rest stays zero.
    theHost->command(QStringLiteral("answer %1 a1 01 03f2 f20102").arg(theUsbId));
    // This drops the recorded transfers but not the answer just scripted, which the next run still
    // receives.
    theHost->clear();
    Run result = run(*theDaemon, On(theScreen, {"hidgetfeature", "0", "F2", "8"}));
    // Three bytes were answered and eight asked for, so five zeros follow. A space comes after
    // each byte, the last one included.
    QCOMPARE(result.out, QByteArray("F2 01 02 00 00 00 00 00 \n"));
    QCOMPARE(result.status, 0);
    // GET_REPORT (a1 01) for the same feature report, with the requested 8 as its length.
    QCOMPARE(theHost->setups(theUsbId), QStringList{"a1 01 03f2 0000 0008"});

    // Lengths that cannot hold the request: nothing is sent.
    theHost->clear();
    // Zero and negative lengths, and two bytes of request that do not fit into a length of one.
    for (const QStringList& words : QList<QStringList>{{"hidgetfeature", "0", "F2", "0"},
                                                       {"hidgetfeature", "0", "F2", "-4"},
                                                       {"hidgetfeature", "0", "F2F3", "1"}})
        ExpectUsage(run(*theDaemon, On(theScreen, words)));
    QCOMPARE(theHost->setups(theUsbId), QStringList());
}

void TestUtilsController::weidaVersion()
{
    // Takes the place of the answer getFeature scripted for the same request. Bytes 34 12, low
    // byte first, are 0x1234; its low twelve bits, 0x234, are the 564 expected below.
    theHost->command(QStringLiteral("answer %1 a1 01 03f2 f234120000").arg(theUsbId));
    Run result = run(*theDaemon, On(theScreen, {"weida_version"}));
    QCOMPARE(result.out, QByteArray("r564\nTouch Panels Ltd"));
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);

    // Only the first byte differs from the answer above: without the report id F2 there, the reply
    // is refused and no version is printed.
    theHost->command(QStringLiteral("answer %1 a1 01 03f2 0034120000").arg(theUsbId));
    result = run(*theDaemon, On(theScreen, {"weida_version"}));
    QCOMPARE(result.err, QByteArray("Received invalid response\n"));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.status, 255);
}

void TestUtilsController::calibrationReportFromSettings()
{
    // Nothing to read: 2 points and a margin of 10.
    Run result = run(*theDaemon, On(kBare, {"calibreport"}));
    // One row is printed for each point, and a coordinate with no stored value shows as 0.
    QCOMPARE(result.out, kSettingsSection + "Number of points:         2\n"
                                            "Rotation when calibrated: 0\n"
                                            "Margin:                   10\n"
                                            "Points:                   \n"
                                            "           X\t\t Y\n\n"
                                            "          0\t\t0\n"
                                            "          0\t\t0\n");
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);

    // The angle is the one calibration stored, not the old name nothing writes.
    for (const auto& [name, value] : QList<std::pair<const char*, int>>{{"calibration_points", 4},
                                                                       {"calibration_margin", 5},
                                                                       {"private.screen_rotation.calibrated.angle", 270},
                                                                       {"calibrated_rotation", 90},
                                                                       {"calx0", 10}, {"caly0", 20},
                                                                       {"calx3", -40}, {"caly3", 65535}})
        QCOMPARE(HXApiSetSettingFromInt(kVirtual, name, value, 1), 1);
    result = run(*theDaemon, On(kVirtual, {"calibreport"}));
    // Rows follow the setting index from 0. Point 0 has the stored 10 and 20, and point 3 shows
    // that a negative value and 65535 are both printed unchanged. The rotation is 270, so the 90
    // stored under calibrated_rotation has no effect.
    QCOMPARE(result.out, kSettingsSection + "Number of points:         4\n"
                                            "Rotation when calibrated: 270\n"
                                            "Margin:                   5\n"
                                            "Points:                   \n"
                                            "           X\t\t Y\n\n"
                                            "          10\t\t20\n"
                                            "          65535\t\t65535\n" // the controller type's
                                            "          0\t\t0\n"
                                            "          -40\t\t65535\n");
    QCOMPARE(result.status, 0);
    ExpectUsage(run(*theDaemon, On(kVirtual, {"calibreport", "now"})));
}

void TestUtilsController::calibrationReportWithoutFramework()
{
    // A stored protocol is what adds the EEPROM section: the same device's report without one
    // ended after the points.
    QCOMPARE(HXApiSetSetting(kBare, "eeprom.protocol", "tpk", 1), 1);
    const Run result = run(*theDaemon, On(kBare, {"calibreport"}));
    QVERIFY(result.out.endsWith("          0\t\t0\n"
                                "\nEEPROM information:       \n-------------------\n"
                                "EEPROM protocol:            tpk  (Does not use EEPROM framework)\n"
                                "EEPROM calibration enabled: NO\n"
                                "Last eeprom read status:    0\n"
                                "Last eeprom write status:   0\n"));
    QCOMPARE(result.status, 0);
    // Takes the protocol away again so that the device is left as it was found.
    QCOMPARE(HXApiRemove(kBare, "eeprom.protocol"), 1);
}

void TestUtilsController::readEepromCalRefusals_data()
{
    QTest::addColumn<QString>("protocol"); // empty: none
    // An empty value here also means that the setting is removed, which is different from a stored
    // "0" although both are refused alike.
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QByteArray>("err");

    // Calibration is on in this row, so the missing protocol alone causes the refusal. The next
    // two rows turn that round, with a protocol present and calibration off or unset.
    QTest::newRow("no protocol") << "" << "1" << QByteArray("Device does not support an eeprom protocol\n");
    QTest::newRow("calibration off") << "ar1xxx-usb" << "0" << QByteArray("EEPROM calibration not enabled\n");
    QTest::newRow("calibration setting missing") << "ar1xxx-usb" << "" << QByteArray("EEPROM calibration not enabled\n");
    QTest::newRow("protocol of no framework") << "tpk" << "1"
                                              << QByteArray("eeprom protocol not supported by calibration framework\n");
    // Differs from the protocol of the rows above only in case, and gets another refusal than they
    // do: names are matched case-sensitively.
    QTest::newRow("protocol compared as stored") << "AR1XXX-USB" << "1"
                                                 << QByteArray("eeprom protocol not supported by calibration framework\n");
}

void TestUtilsController::readEepromCalRefusals()
{
    QFETCH(QString, protocol);
    QFETCH(QString, enabled);
    QFETCH(QByteArray, err);
    // Stores the value or, for an empty one, removes the setting. Removal must return 1 even when
    // there is nothing to remove, as in the first row, which follows the removal in
    // calibrationReportWithoutFramework.
    const auto set = [](const char* name, const QString& value) {
        if (value.isEmpty())
            QCOMPARE(HXApiRemove(kBare, name), 1);
        else
            QCOMPARE(HXApiSetSetting(kBare, QString::fromLatin1(name), value, 1), 1);
    };
    set("eeprom.protocol", protocol);
    set("eeprom.calibration_on", enabled);
    const Run result = run(*theDaemon, On(kBare, {"readeepromcal"}));
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.status, 255);
    // A refused command leaves no read status behind.
    QCOMPARE(HXApiGetSetting(kBare, QStringLiteral("eeprom.calibration.readstatus")), QString());
}

void TestUtilsController::unloadReachesEveryClient()
{
    // A second client with its own connection to the daemon, beside this process's library
    // connection. Both register before the command runs, since the event is sent while it runs.
    ProbeClient other;
    QVERIFY(other.start(theDaemon->port()));
    QVERIFY(other.registerEvents(_EventTypeConfiguration, QStringLiteral("0")));
    apitest::RecordSink here;
    QCOMPARE(HXApiRegisterEvent(0, here.context(), _EventTypeConfiguration, &apitest::RecordSink::callback), 1);

    const Run result = run(*theDaemon, {"unload"});
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 1);
    // The waits return the record's position, so 0 is a hit and a negative number means that it
    // never came.
    QVERIFY(here.waitFor(apitest::configuration(_ConfigUtilsUnload)) >= 0);
    QVERIFY(other.waitForRecord([](const _PointerEvent& e) { return ProbeClient::isConfiguration(e, _ConfigUtilsUnload); },
                                5000) >= 0);
    // The registration holds a pointer into the local sink, so it has to end before the sink goes
    // out of scope.
    QCOMPARE(HXApiUnregisterEventContext(here.context()), 1);
    other.stop();

    ExpectUsage(run(*theDaemon, {"unload", "now"}));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
QTEST_MAIN(TestUtilsController)
#include "tst_utilscontroller.moc"
