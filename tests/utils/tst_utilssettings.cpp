// The utility's settings commands against the real daemon: reading by pattern, writing with and
// without the device flag, lines of multi-line settings, help texts, the device and sound
// switches, and settings files.

#include "utilstest.h"

#include "platformfakes.h"
#include "utils/utilsparser.h"

#include <QFile>
#include <QTemporaryDir>

using namespace utilstest;

namespace {
// Two virtual devices of one controller type, and a USB screen of another.
const unsigned char kDevice = 3;
// Has the same controller type as kDevice, so reading it shows whether a write went to one device
// or to the whole type.
const unsigned char kSibling = 5;
// Devices 3 and 5 are of controller type 2. Device 7 is of type 1 and must stay untouched by what
// is written for type 2.
const char kDevices[] = "insert into vorn_connection (id, id_vorn_controller, connection_key) values "
                        "(3, 2, 'virtual.three'), (5, 2, 'virtual.five'), (7, 1, 'usb.gone')";

// Puts the selector for kDevice before a command, so the utility gets for example "device 3 get
// tag.*".
QStringList OnDevice(const QStringList& words)
{
    return QStringList{"device", QString::number(kDevice)} + words;
}

// A setting that does not exist compares equal to QString(), and so does one with an empty value,
// because QString treats null and empty as equal. Tests that use this function cannot tell the two
// apart.
QString Setting(unsigned char handle, const char* name)
{
    return HXApiGetSetting(handle, QString::fromLatin1(name));
}

// The complete error output for a name that is new to the driver. Callers compare it exactly, so
// any further message makes them fail.
QByteArray NewName(const char* name)
{
    return "Note: no part of VORN reads a setting named " + QByteArray(name) + "; it is created\n";
}

// For commands that must print nothing on either stream. A failed comparison returns from this
// function only: the test is marked as failed, but its remaining lines still run.
void ExpectQuiet(const Run& result, int status)
{
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, status);
}
}

// The tests share one daemon and its stored settings, and Qt Test runs them in the order of
// declaration. That order matters: getByPattern() expects exactly two "tag." settings on kDevice,
// while set() and lines() leave more behind. A new test that stores a "tag." name belongs after
// getByPattern() or must remove it again.
class TestUtilsSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void getByPattern();
    void set();
    void setNamesTheSuiteReads_data();
    void setNamesTheSuiteReads();
    void setConnectionKey();
    void setMonitorNumberByPosition_data();
    void setMonitorNumberByPosition();
    void setMonitorNumberOnTwoScreens();
    void lines_data();
    void lines();
    void removeAndSetAll();
    void help();
    void switches();
    void settingsFiles();
    void importToolbar();

private:
    std::unique_ptr<DaemonProcess> theDaemon;
    // Holds the files of the export and import tests and is deleted with the test object. The
    // tests use different file names, because "export" refuses a file that exists.
    QTemporaryDir theFolder;
};

void TestUtilsSettings::initTestCase()
{
    theDaemon = StartDaemon([](DaemonProcess& daemon) { sqlOnFile(daemon.databaseFile(), {kDevices}); });
    QVERIFY(theDaemon);
    // Stored with "tag.b" first, so the sorted output in getByPattern() is not simply the order of
    // writing. settingsFiles() relies on both values as well.
    QCOMPARE(HXApiSetSetting(kDevice, "tag.b", "two", 1), 1);
    QCOMPARE(HXApiSetSetting(kDevice, "tag.a", "one", 1), 1);
}

void TestUtilsSettings::cleanupTestCase()
{
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestUtilsSettings::getByPattern()
{
    // The star stands for any rest of the name, and each match is printed on a line of its own,
    // ordered by name.
    Run result = run(*theDaemon, OnDevice({"get", "tag.*"}));
    QCOMPARE(result.out, QByteArray("tag.a: one\ntag.b: two\n"));
    QCOMPARE(result.status, 1);
    // The device's own values, then its controller type's, and its connection key.
    result = run(*theDaemon, OnDevice({"get", "c?nnection_key"}));
    QCOMPARE(result.out, QByteArray("connection_key: virtual.three\n"));
    // Nothing has stored this on the device; the 2 comes from its controller type, as set() shows
    // again after removing the device's own value.
    result = run(*theDaemon, OnDevice({"get", "calibration_points"}));
    QCOMPARE(result.out, QByteArray("calibration_points: 2\n"));
    // Status 1 with no output: for a pattern, no match still counts as success. The same words
    // without the star fail below.
    ExpectQuiet(run(*theDaemon, OnDevice({"get", "nothing.like.this*"})), 1);
    // A pattern may match nothing; a name that is not there is a failure the shell sees.
    result = run(*theDaemon, OnDevice({"get", "nothing.like.this"}));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, QByteArray("Setting not found: nothing.like.this\n"));
    QCOMPARE(result.status, 255);
}

void TestUtilsSettings::set()
{
    // A name that nothing reads and the driver holds nowhere is created, and said so: a misspelt
    // name shows.
    Run result = run(*theDaemon, OnDevice({"set", "tag.c", "three words here"}));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, NewName("tag.c"));
    QCOMPARE(result.status, 0);
    QCOMPARE(Setting(kDevice, "tag.c"), QStringLiteral("three words here"));
    // "set" writes for the selected device only, so the sibling of the same type sees nothing.
    QCOMPARE(Setting(kSibling, "tag.c"), QString());
    // Held by another device or by the controller type is known: no word.
    ExpectQuiet(run(*theDaemon, {"device", QString::number(kSibling), "set", "tag.c", "x"}), 0);
    // The controller type already holds this name, so no note appears, and the new value goes to
    // the device.
    ExpectQuiet(run(*theDaemon, OnDevice({"set", "calibration_points", "4"})), 0);
    // A refused write is a failure.
    result = run(*theDaemon, OnDevice({"set", "calibration_points", "7"}));
    QCOMPARE(result.err, QByteArray("Invalid value; must be 2, 4, 9 or 25\n"));
    QCOMPARE(result.status, 255);
    // The refused 7 has left the 4 from the earlier write in place.
    QCOMPARE(Setting(kDevice, "calibration_points"), QStringLiteral("4"));
    // Removing the device's own value uncovers the controller type's 2 again, which also puts back
    // what getByPattern() saw.
    QCOMPARE(HXApiRemove(kDevice, "calibration_points"), 1);
    QCOMPARE(Setting(kDevice, "calibration_points"), QStringLiteral("2"));
    QCOMPARE(Setting(kSibling, "tag.c"), QStringLiteral("x"));
}

// Names that the daemon, the library or an app reads, before anything stored them: no note.
void TestUtilsSettings::setNamesTheSuiteReads_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("the EEPROM switch") << "eeprom.calibration_on";
    QTest::newRow("a pipeline name") << "monitor_segment";
    QTest::newRow("a calibration point") << "calx2";
    QTest::newRow("a segment selector's name") << "logical desktop segment";
    QTest::newRow("the driver's release") << "release";
    // The number after the dash belongs to the name, so names like this one are recognised by
    // their form and not only as fixed words. The same goes for the ".2" in the next row.
    QTest::newRow("a monitor's layout name") << "monitorsetupname-3";
    QTest::newRow("a monitor's segment map") << "monitor_segment_map.2";
    QTest::newRow("in capitals") << "Monitor_Segment";
}

void TestUtilsSettings::setNamesTheSuiteReads()
{
    QFETCH(QString, name);
    // Neither the device nor the global settings may hold the name yet. Otherwise the missing note
    // could come from the stored value and would not prove that the name itself is known.
    QCOMPARE(Setting(kDevice, name.toLatin1().constData()), QString());
    QCOMPARE(Setting(0, name.toLatin1().constData()), QString());
    ExpectQuiet(run(*theDaemon, OnDevice({"set", name, "1"})), 0);
    QCOMPARE(Setting(kDevice, name.toLatin1().constData()), QStringLiteral("1"));
    // Removed so that the next row starts without it; "monitor_segment" and its spelling in
    // capitals would otherwise get in each other's way if names are compared without case.
    QCOMPARE(HXApiRemove(kDevice, name.toLatin1().constData()), 1);
}

// The key is read only: said, and only that.
void TestUtilsSettings::setConnectionKey()
{
    // The name is known, so the error stands alone without the note about a new setting, and the
    // key read back below is unchanged.
    const Run result = run(*theDaemon, OnDevice({"set", "connection_key", "x"}));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, QByteArray("Read only value\n"));
    QCOMPARE(result.status, 255);
    QCOMPARE(Setting(kDevice, "connection_key"), QStringLiteral("virtual.three"));
}

void TestUtilsSettings::setMonitorNumberByPosition_data()
{
    // The offscreen desktop: one screen at 0,0.
    QTest::addColumn<QString>("value");
    // Either the number of the screen found, or the text exactly as it was given.
    QTest::addColumn<QString>("stored");

    QTest::newRow("the corner itself") << "(0,0)" << "1";
    // Both coordinates are off by two, in opposite directions, which is the largest distance still
    // accepted.
    QTest::newRow("within two pixels") << "(2,-2)" << "1";
    QTest::newRow("no screen there") << "(1440,0)" << "(1440,0)";
    // This point lies inside the screen and still finds none: what counts is the distance to the
    // screen's corner, not whether the screen contains the point.
    QTest::newRow("three pixels away") << "(3,0)" << "(3,0)";
    // Not a pair of coordinates, so it is stored as written and no error is reported.
    QTest::newRow("one number") << "(0)" << "(0)";
}

void TestUtilsSettings::setMonitorNumberByPosition()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    // A position that matches no screen is no failure either: the status is 0 and the text is
    // stored.
    ExpectQuiet(run(*theDaemon, OnDevice({"set", "monitor_number", value})), 0);
    QCOMPARE(Setting(kDevice, "monitor_number"), stored);
}

void TestUtilsSettings::setMonitorNumberOnTwoScreens()
{
    // Screen B begins at (1441,-1), one pixel from (1440,0) on both axes, so the position yields
    // 2. Screen A's corner is 1440 pixels away.
    FakeDisplayList desktop;
    desktop.list = {DisplayInfo{1, "A", QRect(0, 0, 1440, 900), {}, 0, {}, true},
                    DisplayInfo{2, "B", QRect(1441, -1, 1920, 1080), {}, 0, {}, false}};
    // The fake replaces the screen list of this process only, so the command has to run here
    // through inProcess(). It is declared after the list it points to and is therefore destroyed
    // before it.
    ScopedPlatformFake<DisplayList> fake(&desktop);
    const Run result = inProcess([] {
        // The words below hold no selector, so the device is chosen directly.
        gSelectedDevice = kDevice;
        return Parser({"set", "monitor_number", "(1440,0)"});
    });
    QCOMPARE(result.out + result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(Setting(kDevice, "monitor_number"), QStringLiteral("2"));
}

void TestUtilsSettings::lines_data()
{
    QTest::addColumn<QString>("before"); // "-": no such setting
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("after");

    QTest::newRow("add to one line") << "a" << "set+" << "b" << "a\nb";
    // The row above leaves "a\nb" stored. lines() removes it first, so the name is unknown again
    // and the note is expected.
    QTest::newRow("add to none") << "-" << "set+" << "b" << "b";
    // The result is "b", not "\nb": an empty value does not count as a first line.
    QTest::newRow("add to an empty value") << "" << "set+" << "b" << "b";
    QTest::newRow("add a line already there") << "a" << "set+" << "a" << "a\na";
    QTest::newRow("remove the first") << "a\nb" << "set-" << "a" << "b";
    // Both lines go, which leaves nothing; Setting() does not show whether an empty value or no
    // setting remains.
    QTest::newRow("remove every copy") << "a\na" << "set-" << "a" << "";
    QTest::newRow("remove compares exactly") << "a\nA" << "set-" << "A" << "a";
    // "c" matches none of the lines "a", "", "b" and "", yet the empty ones disappear: "set-"
    // writes back only the lines that have text.
    QTest::newRow("remove one not there") << "a\n\nb\n" << "set-" << "c" << "a\nb";
}

void TestUtilsSettings::lines()
{
    QFETCH(QString, before);
    QFETCH(QString, command);
    QFETCH(QString, line);
    QFETCH(QString, after);
    if (before == QLatin1String("-"))
        QCOMPARE(HXApiRemove(kDevice, "tag.lines"), 1);
    else
        QCOMPARE(HXApiSetSetting(kDevice, QStringLiteral("tag.lines"), before, 1), 1);
    const Run result = run(*theDaemon, OnDevice({command, "tag.lines", line}));
    QCOMPARE(result.out, QByteArray());
    // An existing value, even an empty one, makes the name known, so the note is expected only
    // where the setting was removed.
    QCOMPARE(result.err, before == QLatin1String("-") ? NewName("tag.lines") : QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(Setting(kDevice, "tag.lines"), after);
}

void TestUtilsSettings::removeAndSetAll()
{
    QCOMPARE(HXApiSetSetting(kDevice, "tag.gone", "x", 1), 1);
    ExpectQuiet(run(*theDaemon, OnDevice({"remove", "tag.gone"})), 0);
    QCOMPARE(Setting(kDevice, "tag.gone"), QString());

    // Without the device flag the value is the controller type's: every device of it has it.
    Run result = run(*theDaemon, OnDevice({"setall", "tag.all", "shared"}));
    QCOMPARE(result.err, NewName("tag.all"));
    QCOMPARE(result.status, 0);
    char value[64] = {};
    // Read from controller type 2 itself, which shows where "setall" stored the value; the next
    // checks show who inherits it.
    QCOMPARE(HXApiGetControllerSetting(2, "tag.all", value, sizeof value), 1);
    QCOMPARE(QByteArray(value), QByteArray("shared"));
    QCOMPARE(Setting(kSibling, "tag.all"), QStringLiteral("shared"));
    // Device 7 has another controller type, so the value must not reach it.
    QCOMPARE(Setting(7, "tag.all"), QString());

    // Both words select no device, and without a device there is no controller type to write to.
    for (const char* selector : {"global", "nodevice"}) {
        result = run(*theDaemon, {selector, "setall", "tag.all", "other"});
        QCOMPARE(result.err, QByteArray("Device not found\n"));
        QCOMPARE(result.status, 255);
    }
    // Still the first value: the two refused commands have written nothing.
    QCOMPARE(Setting(kSibling, "tag.all"), QStringLiteral("shared"));
}

void TestUtilsSettings::help()
{
    Run result = run(*theDaemon, {"help", "usb.enum_time_secs"});
    // The help text is printed without a line break at its end, unlike the values of "get".
    QCOMPARE(result.out, QByteArray("Seconds between two searches for USB controllers; 0 means 10."));
    QCOMPARE(result.status, 0);
    // The setting exists on kDevice, but having a value does not give a name a help text.
    result = run(*theDaemon, {"help", "tag.a"});
    QCOMPARE(result.err, QByteArray("No help text for this setting\n"));
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.status, 255);
}

void TestUtilsSettings::switches()
{
    ExpectQuiet(run(*theDaemon, OnDevice({"disable"})), 0);
    QCOMPARE(Setting(kDevice, "enabled"), QStringLiteral("0"));
    ExpectQuiet(run(*theDaemon, OnDevice({"enable"})), 0);
    QCOMPARE(Setting(kDevice, "enabled"), QStringLiteral("1"));

    // No sound setting reads as 0: the first toggle switches it on.
    QCOMPARE(Setting(kDevice, "sound"), QString());
    ExpectQuiet(run(*theDaemon, OnDevice({"togglesound"})), 0);
    QCOMPARE(Setting(kDevice, "sound"), QStringLiteral("1"));
    ExpectQuiet(run(*theDaemon, OnDevice({"togglesound"})), 0);
    QCOMPARE(Setting(kDevice, "sound"), QStringLiteral("0"));
    ExpectQuiet(run(*theDaemon, OnDevice({"soundon"})), 0);
    QCOMPARE(Setting(kDevice, "sound"), QStringLiteral("1"));
    ExpectQuiet(run(*theDaemon, OnDevice({"soundoff"})), 0);
    QCOMPARE(Setting(kDevice, "sound"), QStringLiteral("0"));
    // The sound commands write for the selected device only; its sibling of the same type still
    // has no value.
    QCOMPARE(Setting(kSibling, "sound"), QString());

    for (const QStringList& words : QList<QStringList>{{"global", "enable"}, {"nodevice", "disable"}, {"global", "soundon"}}) {
        const Run result = run(*theDaemon, words);
        QCOMPARE(result.err, QByteArray("Device not found\n"));
        QCOMPARE(result.status, 255);
    }
    // The count comes before the device check.
    const Run result = run(*theDaemon, {"global", "enable", "now"});
    QVERIFY(result.out.startsWith("\nSYNTAX:"));
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 255);
}

void TestUtilsSettings::settingsFiles()
{
    const QString file = theFolder.filePath(QStringLiteral("tags.txt"));
    // "export" takes the handle as its own word, so no selector stands before it. "import" below
    // gets only the file and still reaches kDevice, so the file itself says which device its
    // values belong to.
    ExpectQuiet(run(*theDaemon, {"export", QString::number(kDevice), "tag.a,tag.b", file}), 0);
    // One value is changed and the other removed, so the import must both overwrite a setting and
    // create one.
    QCOMPARE(HXApiSetSetting(kDevice, "tag.a", "changed", 1), 1);
    QCOMPARE(HXApiRemove(kDevice, "tag.b"), 1);
    ExpectQuiet(run(*theDaemon, {"import", file}), 0);
    QCOMPARE(Setting(kDevice, "tag.a"), QStringLiteral("one"));
    QCOMPARE(Setting(kDevice, "tag.b"), QStringLiteral("two"));

    // The first export has left the file there; it is refused rather than overwritten.
    Run result = run(*theDaemon, {"export", QString::number(kDevice), "tag.a", file});
    QCOMPARE(result.err, QByteArray("Error: file exists\n"));
    QCOMPARE(result.status, 255);
    result = run(*theDaemon, {"import", theFolder.filePath(QStringLiteral("missing.txt"))});
    QCOMPARE(result.err, QByteArray("Error: unable to open file\n"));
    QCOMPARE(result.status, 255);
}

void TestUtilsSettings::importToolbar()
{
    const QString file = theFolder.filePath(QStringLiteral("toolbar.txt"));
    // The text is arbitrary, and the command still succeeds quietly; what the test pins down are
    // the messages and the status.
    QVERIFY(writeText(file, "anything"));
    ExpectQuiet(run(*theDaemon, OnDevice({"importtoolbar", file})), 0);
    Run result = run(*theDaemon, OnDevice({"importtoolbar", theFolder.filePath(QStringLiteral("missing.txt"))}));
    QCOMPARE(result.err, QByteArray("Unable to open input file\n"));
    QCOMPARE(result.status, 255);
    // The file exists here, so the failure can only come from the missing device.
    result = run(*theDaemon, {"nodevice", "importtoolbar", file});
    QCOMPARE(result.err, QByteArray("Device not found\n"));
    QCOMPARE(result.status, 255);
}

QTEST_MAIN(TestUtilsSettings)
#include "tst_utilssettings.moc"
