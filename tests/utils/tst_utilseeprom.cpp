// The EEPROM calibration store against scripted screens whose controllers keep an EEPROM (the
// daemon with the scripted USB host, ar1xxx-usb and timelink emulators answering): the record
// written from the settings and read back into them, by the utility that the daemon starts and
// in-process; the calibration report of both sections; the checks of a record read back.

#include "utilstest.h"

#include "emulatedcontrollers.h"

#include "appkit/eepromcal/frameworkbasedeepromcal.h"
#include "utils/utilscommands.h"
#include "utils/utilsparser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

using namespace utilstest;

namespace {
// The handles the screens get: their rows are made before the daemon starts, the second with a
// point count that the daemon's own writes would refuse. Its family, unlike ar1xxx-usb, would
// take a record longer than 126 bytes.
const unsigned char kScreen = 9;      // ar1xxx-usb, port 1
const unsigned char kTwentySix = 10;  // timelink, port 2
const int kRecordAddress = 0x80;      // ar1xxx-usb

// Must run after the database has been created and before the daemon starts. The ids 9 and 10 of
// the rows become the handles, and the bus and port in each key tie a row to the screen plugged in
// there. The directory is made first because QFile::link() doesn't create missing parents.
void Prepare(DaemonProcess& daemon)
{
    sqlOnFile(daemon.databaseFile(),
              {"insert into vorn_connection (id, id_vorn_controller, connection_key) values "
               "(9, 1, 'eef:7224..bus:0001-port:0001.'), (10, 1, 'eef:7224..bus:0001-port:0002.')",
               "insert into vorn_setting (name, value, id_vorn_connection, is_int, is_connection_specific) "
               "values ('calibration_points', '26', 10, 1, 1)"});
    // Where the daemon starts the utility from.
    QDir().mkpath(daemon.root() + QStringLiteral("/usr/local/bin"));
    QFile::link(Program(), daemon.root() + QStringLiteral("/usr/local/bin/vornutils"));
}

QString Setting(const char* name, unsigned char handle = kScreen)
{
    return HXApiGetSetting(handle, QString::fromLatin1(name));
}

// A refused setting marks the test as failed, but the check returns only from this helper, so the
// calling test goes on.
void SetInt(const char* name, int value, unsigned char handle = kScreen)
{
    QCOMPARE(HXApiSetSettingFromInt(handle, name, value, 1), 1);
}

// Cuts the packed record to the length stored for this many points. The unused slots at its end
// are left out, so comparing or storing an image says nothing about the bytes behind it.
QByteArray Image(const FwbcalRecord& record, int points)
{
    return QByteArray(reinterpret_cast<const char*>(record.data()), FwbcalStoredLength(points));
}

// The calibration the tests store: four points, one of them beyond 16 bits.
const FwbcalCalibration kCalibration{5, 270, {{100, 200}, {40000, 300}, {3900, 3800}, {-20, 4000}}};

// Writes only the coordinates within the count. Those of an earlier, longer calibration stay in
// the database, so going from four points to two leaves calx2 and calx3 as they were.
void SetCalibration(const FwbcalCalibration& calibration)
{
    SetInt("calibration_points", calibration.points.size());
    SetInt("calibration_margin", calibration.margin);
    SetInt("private.screen_rotation.calibrated.angle", calibration.rotation);
    for (int i = 0; i < calibration.points.size(); ++i) {
        // The name is a temporary that lives until the end of this full statement, so its
        // constData() is valid for the whole call but must not be kept longer.
        SetInt(QByteArray("calx" + QByteArray::number(i)).constData(), calibration.points.at(i).x());
        SetInt(QByteArray("caly" + QByteArray::number(i)).constData(), calibration.points.at(i).y());
    }
}

// The EEPROM requests the emulator saw: reads (0x28) and writes (0x29) of the ar1xxx frames.
QStringList Transfers(FakeUsbHost& host, int id, const QString& command)
{
    QStringList frames;
    for (const QString& entry : host.seen(id)) {
        // An entry such as "out 01 550428008002" has its frame from position 7 on. The frame holds
        // 55, a length byte and then the command at position 11, so mid(11, 2) gives "28" here,
        // and the frame is returned without the prefix.
        if (entry.startsWith(QStringLiteral("out 01 55")) && entry.mid(11, 2) == command)
            frames << entry.mid(7);
    }
    return frames;
}
}

// The slots run in the order of their declaration and build on each other:
// calibrationReportOfBothSections() expects the write status left by
// writeNeedsEveryCalibrationSetting() and the read status left by
// daemonStartsTheReadAtRegistration(). Reordering them, or running that one alone, changes the
// result.
class TestUtilsEeprom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void writeRefusesMoreThan25Points();
    void writeNeedsEveryCalibrationSetting();
    void daemonStartsTheReadAtRegistration();
    void calibrationReportOfBothSections();
    void readChecks_data();
    void readChecks();
    void slotsBeyondTheCountPass();

private:
    // The number is a total over the whole log, not the runs since the call, so a test that waits
    // for one more run has to ask for the old total plus one.
    bool waitForUtilityRuns(int runs);
    // Plugged again and found by the daemon: a new registration of the screen.
    bool registerAgain();

    std::unique_ptr<EmulatedControllers> theRig;
    // This pointer and the next refer to objects inside theRig, which owns them; they are null
    // until initTestCase() sets them.
    DaemonProcess* theDaemon = nullptr;
    FakeUsbHost* theHost = nullptr;
    // The scripted host's id of the ar1xxx-usb screen, for store(), memory() and the plug
    // commands. The API knows the same screen as kScreen.
    int theUsbId = 0;
};

void TestUtilsEeprom::initTestCase()
{
    theRig = std::make_unique<EmulatedControllers>(QStringList{"ar1xxx-usb", "timelink"}, "logtrace=y\n");
    theDaemon = &theRig->daemon();
    QCOMPARE(theDaemon->run({QStringLiteral("-dbinitonly")}), 0);
    Prepare(*theDaemon);
    QVERIFY(LibraryTarget::useInThisProcess(*theDaemon));
    QVERIFY2(theRig->start(), qPrintable(theRig->error()));
    // Confirms that the prepared rows were matched to the right ports. With other handles, the
    // tests would set and read the settings of the wrong screen.
    QCOMPARE(theRig->handle(0), int(kScreen));
    QCOMPARE(theRig->handle(1), int(kTwentySix));
    theHost = &theRig->host();
    theUsbId = theRig->hostId(0);
    HXApiOpen();
    QVERIFY(apitest::waitUntilConnected());
    QCOMPARE(HXApiSetSetting(kScreen, "eeprom.calibration_on", "1", 1), 1);
    // Starts from an erased EEPROM, so that a valid record found later can only come from a test.
    QVERIFY(theHost->store(theUsbId, kRecordAddress, QByteArray(126, char(0xFF))));
}

void TestUtilsEeprom::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

bool TestUtilsEeprom::waitForUtilityRuns(int runs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        QFile log(theDaemon->logFile());
        // The file is opened anew on each round, since the daemon keeps writing to it. A log that
        // can't be opened yet counts as not ready, and the wait gives up after 20 seconds.
        if (log.open(QIODevice::ReadOnly) && log.readAll().count("DoEEEPROMCalibration() exit code=") >= runs)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// The daemon must have noticed the removal before the screen is plugged in again, or it might see
// no change at all. The screen is replugged even when the wait of 10 seconds runs out, and the
// result then is false. It doesn't wait for the new registration; the caller has to do that.
bool TestUtilsEeprom::registerAgain()
{
    theHost->command(QStringLiteral("unplug %1").arg(theUsbId));
    QElapsedTimer timer;
    timer.start();
    // Starts as connected so that the loop is entered and the state is asked for at least once.
    unsigned short connected = 1;
    while (connected && timer.elapsed() < 10000) {
        HXApiIsDeviceConnected(kScreen, &connected);
        QTest::qWait(20);
    }
    theHost->command(QStringLiteral("replug %1").arg(theUsbId));
    HXApiDeviceChange();
    return !connected;
}

// Uses the timelink screen because its EEPROM would have room for the longer record, so a refusal
// can't come from the size of a frame. The write status must be 0, the controller must have seen
// no traffic and its memory must be unchanged.
void TestUtilsEeprom::writeRefusesMoreThan25Points()
{
    // Every other setting of 26 points can be read: only the count stops the write.
    QCOMPARE(Setting("calibration_points", kTwentySix), QStringLiteral("26"));
    SetInt("calibration_margin", 5, kTwentySix);
    SetInt("private.screen_rotation.calibrated.angle", 0, kTwentySix);
    for (int i = 0; i < 26; ++i) {
        SetInt(QByteArray("calx" + QByteArray::number(i)).constData(), i, kTwentySix);
        SetInt(QByteArray("caly" + QByteArray::number(i)).constData(), i, kTwentySix);
    }
    const int device = theRig->hostId(1);
    const QByteArray before = theHost->memory(device, 0, 144);
    theHost->clear();
    SaveEepromDataFrameworkBased(kTwentySix);
    QCOMPARE(Setting("eeprom.calibration.writestatus", kTwentySix), QStringLiteral("0"));
    QCOMPARE(theHost->seen(device), QStringList());
    QCOMPARE(theHost->memory(device, 0, 144), before);
}

void TestUtilsEeprom::writeNeedsEveryCalibrationSetting()
{
    SetCalibration(kCalibration);
    // Takes away the x of the last of the four points. The gap must be found before anything is
    // sent, so no write frame may appear; reads are not looked at here.
    QCOMPARE(HXApiRemove(kScreen, "calx3"), 1);
    theHost->clear();
    SaveEepromDataFrameworkBased(kScreen);
    QCOMPARE(Setting("eeprom.calibration.writestatus"), QStringLiteral("0"));
    QCOMPARE(Transfers(*theHost, theUsbId, QStringLiteral("29")), QStringList());

    // Puts calx3 back. The same calibration now has to be stored, as one single write frame that
    // carries the whole record.
    SetCalibration(kCalibration);
    QVERIFY(EEPROMExtensionCompleteFrameworkBased(kScreen));
    QCOMPARE(Setting("eeprom.calibration.writestatus"), QStringLiteral("1"));
    const QByteArray image = Image(FwbcalPack(kCalibration), 4);
    QCOMPARE(theHost->memory(theUsbId, kRecordAddress, image.size()).toHex(), image.toHex());
    QCOMPARE(Transfers(*theHost, theUsbId, QStringLiteral("29")).size(), 1);
}

void TestUtilsEeprom::daemonStartsTheReadAtRegistration()
{
    // The record from the write before; settings changed since.
    QVERIFY(theHost->store(theUsbId, kRecordAddress, Image(FwbcalPack(kCalibration), 4)));
    // These two settings now differ from the stored record. They must return to 100 and 5, which
    // shows that the values come from the EEPROM.
    SetInt("calx0", 7);
    SetInt("calibration_margin", 9);
    QVERIFY(registerAgain());
    // The total counts from the beginning of the log, so 1 means this registration only as long as
    // the one at the daemon's start logged no run.
    QVERIFY(waitForUtilityRuns(1));
    QCOMPARE(Setting("eeprom.calibration.readstatus"), QStringLiteral("1"));
    QCOMPARE(Setting("calibration_points"), QStringLiteral("4"));
    QCOMPARE(Setting("calibration_margin"), QStringLiteral("5"));
    // Only the low 8 bits of the angle survive the record: 270 - 256 = 14.
    QCOMPARE(Setting("private.screen_rotation.calibrated.angle"), QStringLiteral("14"));
    QCOMPARE(Setting("calx0"), QStringLiteral("100"));
    // Coordinates are kept as signed 16-bit numbers, so 40000 comes back as 40000 - 65536 =
    // -25536. The -20 of the last point fits and is unchanged in the report below.
    QCOMPARE(Setting("calx1"), QStringLiteral("-25536"));
    QCOMPARE(Setting("caly3"), QStringLiteral("4000"));
}

void TestUtilsEeprom::calibrationReportOfBothSections()
{
    // The settings get two points and the EEPROM keeps four, with different angles, so a section
    // filled from the wrong source would show in the text. The margin is 5 in both and can't tell
    // them apart.
    SetCalibration({5, 90, {{100, 200}, {3900, 3800}}});
    QVERIFY(theHost->store(theUsbId, kRecordAddress, Image(FwbcalPack(kCalibration), 4)));
    const Run result = run(*theDaemon, {"device", QString::number(kScreen), "calibreport"});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.out, QByteArray("\nCalibration report\n------------------\n\n"
                                    "vorn settings:       \n-------------------\n"
                                    "Number of points:         2\n"
                                    "Rotation when calibrated: 90\n"
                                    "Margin:                   5\n"
                                    "Points:                   \n"
                                    "           X\t\t Y\n\n"
                                    "          100\t\t200\n"
                                    "          3900\t\t3800\n"
                                    "\nEEPROM information:       \n-------------------\n"
                                    "EEPROM protocol:            ar1xxx-usb  (Uses EEPROM framework)\n"
                                    "EEPROM calibration enabled: YES\n"
                                    "Last eeprom read status:    1\n"
                                    "Last eeprom write status:   1\n"
                                    "\n\nEEPROM content:          \n---------------\n"
                                    "Number of points:         4\n"
                                    "Margin:                   5\n"
                                    "Rotation when calibrated: 14\n"
                                    "Points:                   \n"
                                    "           X\t\t Y\n\n"
                                    "          100\t\t200\n"
                                    "          -25536\t\t300\n"
                                    "          3900\t\t3800\n"
                                    "          -20\t\t4000\n"));
    QCOMPARE(result.status, 0);
}

void TestUtilsEeprom::readChecks_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<int>("reads"); // 2-byte read, then the record's

    const QByteArray good = Image(FwbcalPack(kCalibration), 4);
    QByteArray badCheck = good;
    // Flips a single bit of the check byte and leaves the data intact, so only the checksum can be
    // at fault.
    badCheck[2] = char(badCheck.at(2) ^ 1);
    FwbcalRecord otherSchema = FwbcalPack(kCalibration);
    otherSchema[1] = 4;
    // The check byte is computed again after the schema byte was changed. Without this the record
    // would already fail as a checksum error and never reach the schema check.
    otherSchema[2] = FwbcalCheckByte(otherSchema);
    // The first byte is the number of points. Erased memory gives 255 there and the next row gives
    // 26, one above the limit of 25; both are refused after the 2-byte read. The last two rows
    // have a valid count of 4, so the whole record is read as well before the error is found.
    QTest::newRow("erased") << QByteArray(126, char(0xFF)) << QByteArray("**EEPROM read; content error\n") << 1;
    QTest::newRow("count 26") << QByteArray(1, char(26)) + QByteArray(125, '\0') << QByteArray("**EEPROM read; content error\n") << 1;
    QTest::newRow("check byte") << badCheck << QByteArray("**EEPROM read; checksum error\n") << 2;
    QTest::newRow("schema") << Image(otherSchema, 4) << QByteArray("**EEPROM read; schema error\n") << 2;
}

void TestUtilsEeprom::readChecks()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, error);
    QFETCH(int, reads);
    QVERIFY(theHost->store(theUsbId, kRecordAddress, stored));
    // Two points and 90 degrees differ from the 4 points and the angle of 14 in the stored
    // records, so a read that touched the settings in spite of its error would be noticed below.
    SetCalibration({5, 90, {{100, 200}, {3900, 3800}}});

    theHost->clear();
    Run result = run(*theDaemon, {"device", QString::number(kScreen), "calibreport"});
    QCOMPARE(result.err, error);
    // The report stops after the status lines: the settings are still printed, but no EEPROM
    // content follows.
    QVERIFY(result.out.endsWith("Last eeprom write status:   1\n"));
    QCOMPARE(result.status, 255);
    const QStringList frames = Transfers(*theHost, theUsbId, QStringLiteral("28"));
    QCOMPARE(frames.size(), reads);
    // A read of 2 bytes at 0x0080: 28 is the command, 0080 the address and 02 the length.
    QCOMPARE(frames.first(), QStringLiteral("550428008002"));

    // The read into the settings fails the same way and touches none of them.
    result = run(*theDaemon, {"device", QString::number(kScreen), "readeepromcal"});
    QCOMPARE(result.err, QByteArray("Read Failed\n"));
    QCOMPARE(result.status, 255);
    QCOMPARE(Setting("eeprom.calibration.readstatus"), QStringLiteral("0"));
    QCOMPARE(Setting("calibration_points"), QStringLiteral("2"));
    QCOMPARE(Setting("private.screen_rotation.calibrated.angle"), QStringLiteral("90"));
}

void TestUtilsEeprom::slotsBeyondTheCountPass()
{
    // Four points in the settings, so that the count of 2 checked below has to come from the
    // EEPROM.
    SetCalibration(kCalibration);
    // A two-point record over what a longer record left behind.
    QVERIFY(theHost->store(theUsbId, kRecordAddress, QByteArray(126, char(0x5A))));
    QVERIFY(theHost->store(theUsbId, kRecordAddress, Image(FwbcalPack({5, 0, {{100, 200}, {300, 400}}}), 2)));
    theHost->clear();
    const Run result = run(*theDaemon, {"device", QString::number(kScreen), "readeepromcal"});
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(Setting("eeprom.calibration.readstatus"), QStringLiteral("1"));
    QCOMPARE(Setting("calibration_points"), QStringLiteral("2"));
    QCOMPARE(Setting("caly1"), QStringLiteral("400"));
    // The second read asks for 0x22, or 34 bytes, and not for the full 126, so the 0x5A bytes
    // behind the record never reach the checks. The extra parentheses keep the commas of the
    // braces from splitting the macro's arguments.
    QCOMPARE(Transfers(*theHost, theUsbId, QStringLiteral("28")), (QStringList{"550428008002", "550428008022"}));
}

QTEST_MAIN(TestUtilsEeprom)
#include "tst_utilseeprom.moc"
