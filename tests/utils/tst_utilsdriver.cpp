// The utility's driver and controller commands against the daemon with the scripted USB host:
// the driver's debug log levels and the rights it opens the log with, its version, the touch threshold of a scripted tpk screen, the
// console calibration from injected touches and its end on Ctrl+C, and raw EEPROM access to
// emulated ar1xxx and TRS controllers with the refusals that send nothing.

#include "utilstest.h"

#include "emulatedcontrollers.h"

#include <QFile>
#include <QTemporaryDir>

using namespace utilstest;

namespace {
// Handle of the device that AddVirtualDevices() adds to the database. It has no EEPROM protocol
// and is not of the tpk family, so it serves for injected touches and also as the device that the
// EEPROM and threshold commands must refuse.
const unsigned char kVirtual = 3;
const char kNotSupported[] = "Operation not supported for this device type\n";

// What testeeprom prints for one pass that succeeds. The length appears in the write and in the
// read line, so testEeprom() can build its expected output by joining one such text for each pass.
QByteArray PassText(int length)
{
    const QByteArray count = QByteArray::number(length);
    return "Writing " + count + " bytes\nOK\nReading " + count + " bytes\nOK\nData read matches data written\n";
}
}

// Qt Test runs these slots in the order of their declaration, against one daemon and one database.
// Settings, EEPROM bytes or a fault left behind by one test are therefore still there in the next,
// which is why the tests store their own starting values.
class TestUtilsDriver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void fileDebugLevels_data();
    void fileDebugLevels();
    void fileDebugAsItsUser();
    void version();
    void touchThreshold();
    void touchThresholdRefusals_data();
    void touchThresholdRefusals();
    void calibrateTakesTheFifthSamples();
    void calibrateEndsOnCtrlC();
    void writeEeprom_data();
    void writeEeprom();
    void readEeprom();
    void testEeprom();
    void testEepromFailures();
    void eepromRefusals_data();
    void eepromRefusals();

private:
    // A touch of count samples on the virtual device, then its lift.
    void touch(int x, int y, int count);

    // Owns the daemon and the scripted host. theDaemon only points into it and stays null until
    // initTestCase() has built the rig, which cleanupTestCase() checks.
    std::unique_ptr<EmulatedControllers> theRig;
    DaemonProcess* theDaemon = nullptr;
    Home theHome;
    unsigned char theEeprom = 0; // ar1xxx-usb
    // The scripted host knows a device by this id, while the API and the utility know it by its
    // handle. The two are not interchangeable: store(), memory(), seen() and fault() take the id,
    // On() takes the handle.
    int theEepromId = 0;
    // A TRS controller takes any address.
    unsigned char theWords = 0;
    int theWordsId = 0;
    unsigned char theTpk = 0;
    int theTpkId = 0;
};

// The order matters. The database is created first, so that the virtual device can be added to it
// before the daemon starts, and the library is pointed at this daemon before HXApiOpen() connects.
void TestUtilsDriver::initTestCase()
{
    theRig = std::make_unique<EmulatedControllers>(QStringList{"ar1xxx-usb", "trs"});
    theDaemon = &theRig->daemon();
    QCOMPARE(theDaemon->run({"-dbinitonly"}), 0);
    AddVirtualDevices(*theDaemon, {kVirtual});
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
    QVERIFY2(theRig->start(), qPrintable(theRig->error()));
    // Indexes 0 and 1 follow the order of the names given to EmulatedControllers: ar1xxx-usb
    // first, then trs.
    theEeprom = uchar(theRig->handle(0));
    theEepromId = theRig->hostId(0);
    theWords = uchar(theRig->handle(1));
    theWordsId = theRig->hostId(1);
    HXApiOpen();
    QVERIFY(apitest::waitUntilConnected());

    // A scripted screen of the tpk family beside it.
    theTpkId = theRig->host().plug(0x0eef, 0x7224, 5, EmulatedControllers::descriptor());
    QVERIFY(theTpkId > 0);
    // The handle of the new screen is found by exclusion, so every handle already in use has to be
    // in this list; one left out could be returned in place of the tpk screen.
    theTpk = ConnectedDeviceBesides({kVirtual, theEeprom, theWords});
    QVERIFY(theTpk != 0);
    // Names a protocol that has no EEPROM framework behind it. The "no framework" rows of
    // eepromRefusals_data() rely on it, and "TPK" appears in the text they expect.
    QCOMPARE(HXApiSetSetting(theTpk, "eeprom.protocol", "TPK", 1), 1);
}

void TestUtilsDriver::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

// Each sample lies one further in x and y than the one before, so a stored coordinate tells which
// sample it came from: touch(100, 200, 9) sends 100 to 108 in x, and 104 can only be the fifth. A
// failed QCOMPARE here marks the test as failed but returns only from this helper, not from the
// test that called it.
void TestUtilsDriver::touch(int x, int y, int count)
{
    for (int i = 0; i < count; ++i)
        QCOMPARE(HXApiInjectTouch(kVirtual, unsigned(x + i), unsigned(y + i), 0, 1), 1);
    // The lift has its own position, one step past the last sample, so it can't be mistaken for a
    // sample either.
    QCOMPARE(HXApiInjectTouch(kVirtual, unsigned(x + count), unsigned(y + count), 0, 0), 1);
}

// Success is exit status 1 for this command, not 0; 255 comes with the usage text. "01" is refused
// although its number would be 1. The row for level 0 comes last because rows run in this order,
// and it leaves the driver's log switched off.
void TestUtilsDriver::fileDebugLevels_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("status");
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("2") << "2" << 1;
    QTest::newRow("3") << "3" << 1;
    QTest::newRow("4") << "4" << 255;
    QTest::newRow("01") << "01" << 255;
    QTest::newRow("empty") << "" << 255;
    QTest::newRow("0: off again") << "0" << 1;
}

void TestUtilsDriver::fileDebugLevels()
{
    QFETCH(QString, level);
    QFETCH(int, status);
    const QString log = theHome.desktop() + "/vorn.log";
    // A log left by the row before would satisfy the check for levels 1 to 3 and break the one for
    // level 0, so each row starts without the file.
    QFile::remove(log);
    const Run result = Utility(*theDaemon, {"filedebug", level}, theHome.adjust()).finish();
    QCOMPARE(result.status, status);
    if (status == 255) {
        ExpectUsage(result);
        return;
    }
    QCOMPARE(result.out + result.err, QByteArray());
    // The driver logs into the user's desktop from level 1 on.
    QCOMPARE(QFile::exists(log), level != "0");
}

void TestUtilsDriver::fileDebugAsItsUser()
{
    // The driver opens the log with the rights of the user who asks (the test runs as root).
    OtherUser user;
    QVERIFY(user.prepare(theDaemon->port()));
    // A copy of the user's environment that the later runs reuse; only HOME is changed in it
    // below.
    QProcessEnvironment environment = user.environment();
    const int uid = user.uid();
    Run result = Utility(environment, {"filedebug", "2"}, uid).finish();
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 1);
    QCOMPARE(OwnerOf(user.home().desktop() + "/vorn.log"), user.owner());

    // With a negative uid there is no other user to run as, and the refusal can't be provoked, so
    // this part is left out.
    if (uid >= 0) {
        // A desktop the user may not write to: refused, and nothing made there.
        QTemporaryDir rootOnly;
        // QTemporaryDir gives access to its owner alone, and the owner is the user of this test
        // process. The other uid can't create a file in this Desktop, although the directory
        // exists.
        QVERIFY(QDir(rootOnly.path()).mkdir("Desktop"));
        environment.insert("HOME", rootOnly.path());
        result = Utility(environment, {"filedebug", "2"}, uid).finish();
        // The driver's reason, not a silent success.
        QCOMPARE(result.err, "Unable to open file " + QFile::encodeName(rootOnly.path()) + "/Desktop/vorn.log\n");
        QCOMPARE(result.status, 255);
        QVERIFY(!QFile::exists(rootOnly.path() + "/Desktop/vorn.log"));
    }
    // Switches the log off again for the tests that follow. HOME may by now name the removed
    // temporary directory, which does no harm here because level 0 creates no log.
    QCOMPARE(Utility(environment, {"filedebug", "0"}, uid).finish().status, 1);
}

// The output is the driver's version, a dot and the "release" setting. With the setting removed
// the dot remains, so the first run must end in "." and the second in ".beta 2". A word after the
// command is refused with the usage text.
void TestUtilsDriver::version()
{
    char driver[64] = {};
    QCOMPARE(HXApiGetDriverVersion(driver), 1);
    QCOMPARE(HXApiRemove(0, "release"), 1);
    Run result = run(*theDaemon, {"version"});
    QCOMPARE(result.out, QByteArray(driver) + ".\n");
    QCOMPARE(result.status, 0);
    QCOMPARE(HXApiSetSetting(0, "release", "beta 2", 0), 1);
    result = run(*theDaemon, {"version"});
    QCOMPARE(result.out, QByteArray(driver) + ".beta 2\n");
    ExpectUsage(run(*theDaemon, {"version", "now"}));
}

void TestUtilsDriver::touchThreshold()
{
    // The threshold read back is what the controller answers, not what was asked for.
    QByteArray answer(350, '\0');
    // The answer starts with its report number, 0xC8, the same as in the scripted request. The
    // threshold is in the last two of the 350 bytes, high byte first: 0x01 0x23 is 0x0123, or 291.
    // It differs from the 300 asked for on purpose, so an echo of the argument would fail.
    answer[0] = char(0xC8);
    answer[348] = 0x01;
    answer[349] = 0x23;
    theRig->host().command(QString("answer %1 a1 01 03c8 %2").arg(theTpkId).arg(QString::fromLatin1(answer.toHex())));
    theRig->host().clear();
    // Both command names must behave alike on this screen, down to the text and the bytes sent.
    for (const QString& command : QStringList{"tpkset", "weidaset"}) {
        const Run result = run(*theDaemon, On(theTpk, {command, "touch_threshold", "300"}));
        QCOMPARE(result.out, QByteArray("Setting threshold to 300\nChecked updated threshold = 291\n"));
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.status, 0);
    }
    // The request is a HID SET_REPORT for feature report 0xC2 with 16 bytes of data, in which 01
    // 2c is 300, high byte first. Four of them over the two runs means that the report is sent
    // more than once for a command. The host's record was cleared before the loop, so nothing
    // earlier is counted.
    int written = 0;
    for (const QString& setup : theRig->host().setups(theTpkId))
        written += setup == "21 09 03c2 0000 0010 c20203002b000201" "2c00000000000000" ? 1 : 0;
    QCOMPARE(written, 4);
}

void TestUtilsDriver::touchThresholdRefusals_data()
{
    QTest::addColumn<int>("device"); // 0: the tpk screen
    QTest::addColumn<QStringList>("words");
    QTest::newRow("another setting") << 0 << QStringList{"tpkset", "touch_gain", "3"};
    QTest::newRow("no value") << 0 << QStringList{"tpkset", "touch_threshold"};
    QTest::newRow("a device of another family") << int(kVirtual) << QStringList{"weidaset", "touch_threshold", "3"};
}

void TestUtilsDriver::touchThresholdRefusals()
{
    QFETCH(int, device);
    QFETCH(QStringList, words);
    theRig->host().clear();
    // Device 0 in a row stands for the tpk screen; another value is used as the handle itself.
    // Whichever device was addressed, the tpk screen must have received no control request.
    ExpectUsage(run(*theDaemon, On(device == 0 ? theTpk : uchar(device), words)));
    QCOMPARE(theRig->host().setups(theTpkId), QStringList());
}

// The touches are sent only after the prompt for their point has appeared, so no sample arrives
// before the utility asks for it. In a touch of 9 samples the fifth is also the middle one; the
// second touch has 12, where the fifth gives 3004 but the middle would give 3005 or 3006 and the
// last 3011.
void TestUtilsDriver::calibrateTakesTheFifthSamples()
{
    Utility calibration(*theDaemon, On(kVirtual, {"calibrate"}));
    const QByteArray first = "Calibrating point 1 of 2 Please touch the top left corner of the screen\n";
    const QByteArray second = "Calibrating point 2 of 2 Please touch the bottom right corner of the screen\n";
    QVERIFY(calibration.waitForOutput(first));
    touch(100, 200, 9);
    QVERIFY(calibration.waitForOutput(second));
    touch(3000, 3500, 12);
    const Run result = calibration.finish();
    QCOMPARE(result.out, first + second);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    const QList<std::pair<const char*, QString>> stored{{"calibration_margin", "0"}, {"calibration_points", "2"},
                                                        {"calx0", "104"},           {"caly0", "204"},
                                                        {"calx1", "3004"},          {"caly1", "3504"}};
    for (const auto& [name, value] : stored)
        QCOMPARE(HXApiGetSetting(kVirtual, QString::fromLatin1(name)), value);
}

void TestUtilsDriver::calibrateEndsOnCtrlC()
{
    // Values that a finished calibration would replace, as it stores margin 0 and 2 points.
    // Finding all of them unchanged at the end shows that the interrupted run stored nothing, not
    // even the point it had begun.
    for (const char* name : {"calibration_margin", "calx0", "caly0", "calx1", "caly1"})
        QCOMPARE(HXApiSetSettingFromInt(kVirtual, name, 7, 1), 1);
    QCOMPARE(HXApiSetSettingFromInt(kVirtual, "calibration_points", 4, 1), 1);
    Utility calibration(*theDaemon, On(kVirtual, {"calibrate"}));
    const QByteArray first = "Calibrating point 1 of 2 Please touch the top left corner of the screen\n";
    QVERIFY(calibration.waitForOutput(first));
    // A touch not lifted yet: the wait goes on until Ctrl+C.
    for (int i = 0; i < 9; ++i)
        QCOMPARE(HXApiInjectTouch(kVirtual, 50, 60, 0, 1), 1);
    // Nine samples are more than the five a point needs, yet the second prompt must not appear:
    // the output still holds only the first one, since the point ends with the lift.
    calibration.interrupt();
    const Run result = calibration.finish();
    QCOMPARE(result.out, first);
    QCOMPARE(result.status, 255);
    // Lifts the touch left open above, so that the virtual device isn't still touched when later
    // tests run.
    QCOMPARE(HXApiInjectTouch(kVirtual, 50, 60, 0, 0), 1);
    QCOMPARE(HXApiGetSetting(kVirtual, "calibration_points"), QString("4"));
    for (const char* name : {"calibration_margin", "calx0", "caly0", "calx1", "caly1"})
        QCOMPARE(HXApiGetSetting(kVirtual, QString::fromLatin1(name)), QString("7"));

    // With no device selected the command ends at once with an error and gives no prompt.
    const Run unselected = run(*theDaemon, {"nodevice", "calibrate"});
    QCOMPARE(unselected.err, QByteArray("Device not found\n"));
    QCOMPARE(unselected.status, 255);
}

void TestUtilsDriver::writeEeprom_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("decimal"); // VORN_V5_COMPATIBILITY set
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("bytes");

    // The address is read as hexadecimal with or without the prefix, so "80" is 128. Data words
    // are cut to their low 8 bits: "1ff" is stored as ff. With the compatibility variable set,
    // "80" is the decimal address 80 (0x50), while the data words stay hexadecimal.
    QTest::newRow("hexadecimal address") << QStringList{"80", "01", "0a"} << false << 0x80 << QByteArray("\x01\x0a");
    QTest::newRow("0x prefix, low 8 bits") << QStringList{"0x90", "1ff", "0x7"} << false << 0x90 << QByteArray("\xff\x07");
    QTest::newRow("decimal address") << QStringList{"80", "5a", "A5"} << true << 80 << QByteArray("\x5a\xa5");
}

void TestUtilsDriver::writeEeprom()
{
    QFETCH(QStringList, words);
    QFETCH(bool, decimal);
    QFETCH(int, address);
    QFETCH(QByteArray, bytes);
    // Zeros go to the target address first. No row writes a zero byte, so the bytes found
    // afterwards must come from this run.
    QVERIFY(theRig->host().store(theWordsId, address, QByteArray(bytes.size(), '\0')));
    const Run result = Utility(*theDaemon, On(theWords, QStringList{"writeeeprom"} + words), [&](QProcessEnvironment& e) {
                           // The variable is removed in the other case, not just left alone,
                           // because it might be inherited from the environment of the test and
                           // turn "80" into a decimal address.
                           if (decimal)
                               e.insert("VORN_V5_COMPATIBILITY", "1");
                           else
                               e.remove("VORN_V5_COMPATIBILITY");
                       }).finish();
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(theRig->host().memory(theWordsId, address, bytes.size()).toHex(), bytes.toHex());
}

// The bytes come out as upper-case hexadecimal, each followed by a space, with no line break at
// the end. A length of 0 is accepted and prints nothing.
void TestUtilsDriver::readEeprom()
{
    QVERIFY(theRig->host().store(theEepromId, 0x40, QByteArray("\x12\x34\xab", 3)));
    Run result = run(*theDaemon, On(theEeprom, {"readeeprom", "40", "3"}));
    QCOMPARE(result.out, QByteArray("12 34 AB "));
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    result = run(*theDaemon, On(theEeprom, {"readeeprom", "40", "0"}));
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
}

void TestUtilsDriver::testEeprom()
{
    // 0xEE is not among the values the test writes, so a byte that was skipped would show up in
    // the comparison below.
    QVERIFY(theRig->host().store(theEepromId, 0x80, QByteArray(20, char(0xEE))));
    // The address is hexadecimal but the length is decimal: "80" is 0x80 and "10" is ten bytes.
    // The last word is the number of passes. Ten bytes counted up from 00 end at 09, so the second
    // pass leaves 0a to 13.
    const Run result = run(*theDaemon, On(theEeprom, {"testeeprom", "80", "10", "2"}));
    QCOMPARE(result.out, "EEPROM protocol:            ar1xxx-usb  (Uses EEPROM framework)\n-------------------\n"
                             + PassText(10) + PassText(10) + "Ok count 2 fail count 0");
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    // The second pass goes on from the first one's last value.
    QCOMPARE(theRig->host().memory(theEepromId, 0x80, 10).toHex(), QByteArray("0a0b0c0d0e0f10111213"));
    // Zero passes are allowed: the header and the tally appear with no pass between them.
    QCOMPARE(run(*theDaemon, On(theEeprom, {"testeeprom", "80", "4", "0"})).out,
             QByteArray("EEPROM protocol:            ar1xxx-usb  (Uses EEPROM framework)\n-------------------\n"
                        "Ok count 0 fail count 0"));
}

void TestUtilsDriver::testEepromFailures()
{
    // The fault is taken back before any result is checked. QCOMPARE leaves the test on a failure,
    // and a controller still silent would then make the following tests fail as well.
    QVERIFY(theRig->host().fault(theEepromId, "silent"));
    const Run result = run(*theDaemon, On(theEeprom, {"testeeprom", "80", "2", "1"}));
    QVERIFY(theRig->host().fault(theEepromId, "silent", false));
    QVERIFY2(result.out.contains("Writing 2 bytes\nFailed!!! "), result.out.constData());
    QVERIFY2(result.out.endsWith("\nOk count 0 fail count 1"), result.out.constData());
    // A failed pass is a failed test for the shell as well.
    QCOMPARE(result.status, 255);

    QVERIFY(theRig->host().fault(theEepromId, "silent"));
    const Run read = run(*theDaemon, On(theEeprom, {"readeeprom", "80", "2"}));
    const Run write = run(*theDaemon, On(theEeprom, {"writeeeprom", "80", "01"}));
    QVERIFY(theRig->host().fault(theEepromId, "silent", false));
    QCOMPARE(read.err, QByteArray("Read error\n"));
    QCOMPARE(read.status, 255);
    QCOMPARE(write.err, QByteArray("Write error\n"));
    QCOMPARE(write.status, 255);
}

void TestUtilsDriver::eepromRefusals_data()
{
    QTest::addColumn<int>("device"); // 0: the ar1xxx controller, 1: the tpk screen
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("out"); // "usage": the usage text
    QTest::addColumn<QByteArray>("err");

    const QByteArray usage = "usage";
    // The virtual device has no protocol at all, the tpk screen has one without a framework.
    // writeeeprom and readeeprom answer both cases with the same error text, whereas testeeprom
    // explains on standard output which of the two it is and leaves the error output empty.
    QTest::newRow("write, no protocol") << int(kVirtual) << QStringList{"writeeeprom", "80", "01"} << QByteArray() << QByteArray(kNotSupported);
    QTest::newRow("read, no framework") << 1 << QStringList{"readeeprom", "80", "1"} << QByteArray() << QByteArray(kNotSupported);
    QTest::newRow("test, no protocol") << int(kVirtual) << QStringList{"testeeprom", "80", "1", "1"}
                                       << QByteArray("  (No EEPROM protocol specified)\n") << QByteArray();
    QTest::newRow("test, no framework") << 1 << QStringList{"testeeprom", "80", "1", "1"}
                                        << QByteArray("EEPROM protocol:            TPK  (Does not use EEPROM framework)\n")
                                        << QByteArray();
    QTest::newRow("write, no data") << 0 << QStringList{"writeeeprom", "80"} << usage << QByteArray();
    QTest::newRow("write, data not hexadecimal") << 0 << QStringList{"writeeeprom", "80", "01", "zz"} << usage << QByteArray();
    // A prefix without digits is no number, so it must not be taken as the byte 0.
    QTest::newRow("write, empty data word") << 0 << QStringList{"writeeeprom", "80", "0x"} << usage << QByteArray();
    QTest::newRow("read, negative length") << 0 << QStringList{"readeeprom", "80", "-1"} << usage << QByteArray();
    QTest::newRow("read, no length") << 0 << QStringList{"readeeprom", "80"} << usage << QByteArray();
    QTest::newRow("test, negative length") << 0 << QStringList{"testeeprom", "80", "-4", "1"} << usage << QByteArray();
    QTest::newRow("test, no count") << 0 << QStringList{"testeeprom", "80", "4"} << usage << QByteArray();
}

void TestUtilsDriver::eepromRefusals()
{
    QFETCH(int, device);
    QFETCH(QStringList, words);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    // Rows use 0 and 1 as marks for the two USB screens; the remaining value, kVirtual, is already
    // a handle.
    const unsigned char handle = device == 0 ? theEeprom : device == 1 ? theTpk : uchar(device);
    theRig->host().clear();
    const Run result = run(*theDaemon, On(handle, words));
    if (out == "usage") {
        ExpectUsage(result);
    } else {
        QCOMPARE(result.out, out);
        QCOMPARE(result.err, err);
        QCOMPARE(result.status, 255);
    }
    // Neither emulated controller may have seen any traffic, so the arguments have to be checked
    // before the first transfer and not while the bytes are being sent.
    QCOMPARE(theRig->host().seen(theEepromId), QStringList());
    QCOMPARE(theRig->host().seen(theWordsId), QStringList());
}

// The test class is declared in this source file, so the moc output has to be included here for
// its meta-object code to be compiled.
QTEST_MAIN(TestUtilsDriver)
#include "tst_utilsdriver.moc"
