// The utility's listings against the real daemon: devices with their status, handle, monitor
// and setup name; controllers; connections; boot logging; adding and deleting devices.

#include "utilstest.h"

#include "platformfakes.h"
#include "utils/utilsparser.h"

#include <QFile>

using namespace utilstest;

namespace {
// 3, 5 and 12 are virtual (always connected); 4 and 7 USB screens that are not plugged in.
const char kDevices[] = "insert into vorn_connection (id, id_vorn_controller, connection_key) values "
                        "(3, 2, 'virtual.three'), (4, 1, 'usb.absent'), (5, 2, 'virtual.five'), "
                        "(7, 1, 'usb.gone'), (12, 2, 'virtual.twelve')";

// Handle 0 stands for settings that belong to no single device and is written with a last argument
// of 0; device handles pass 1. A failed QCOMPARE returns from this helper alone, so the calling
// slot carries on with its next step although the test is marked as failed.
void Set(unsigned char handle, const char* name, const char* value)
{
    QCOMPARE(HXApiSetSetting(handle, name, value, handle == 0 ? 0 : 1), 1);
}
}

// Qt Test runs the slots in the order they are declared, and they share one daemon and its
// settings. addAndDeleteDevices has to stay last: it leaves a nameless device behind, while the
// two device listings count on exactly the five rows of kDevices.
class TestUtilsInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void devices();
    void devicesWhenAllAreDisabled();
    void controllers();
    void connections();
    void monitorsOfTwoScreens();
    void bootlog_data();
    void bootlog();
    void addAndDeleteDevices();

private:
    // Null until initTestCase has run. Qt Test calls cleanupTestCase even after a failed
    // initTestCase, which is why the pointer is tested there before the stop.
    std::unique_ptr<DaemonProcess> theDaemon;
};

void TestUtilsInfo::initTestCase()
{
    // The rows go straight into the daemon's database file, so their ids are the handles used
    // below and in the expected listings.
    theDaemon = StartDaemon([](DaemonProcess& daemon) { sqlOnFile(daemon.databaseFile(), {kDevices}); });
    QVERIFY(theDaemon);
    const QList<std::pair<unsigned char, const char*>> names{
        {3, "three"}, {4, "absent"}, {5, "five"}, {7, "gone"}, {12, "twelve"}};
    for (const auto& [handle, name] : names)
        Set(handle, "device_name", name);
    // The map decides whether a segment is shown. Monitor 2 is split 2x1, so device 12 with
    // segment 1 is listed as "Monitor 2.1"; monitor 1 is not split, so device 4 with the same
    // segment is just "Monitor 1".
    Set(0, "monitor_segment_map", "1x1");
    Set(0, "monitor_segment_map.2", "2x1");
    // The number in the key is the monitor's, and 0 serves devices without a monitor: devices 3
    // and 7 are therefore listed as "Unassigned none".
    Set(0, "monitorsetupname-0", "none");
    Set(0, "monitorsetupname-1", "left");
    Set(0, "monitorsetupname-2", "right");
    Set(4, "monitor_number", "1");
    Set(4, "monitor_segment", "1"); // the map of monitor 1 has no segments
    Set(5, "monitor_number", "1");
    // Device 5 is connected and device 7 is not, yet both are listed as DISABLED: being switched
    // off hides the connection state.
    Set(5, "enabled", "0");
    Set(7, "enabled", "0");
    Set(12, "monitor_number", "2");
    Set(12, "monitor_segment", "1");
}

void TestUtilsInfo::cleanupTestCase()
{
    // This process is a client of the daemon too, and its connection is closed before the daemon
    // is stopped.
    HXApiClose();
    if (theDaemon)
        QVERIFY(theDaemon->stop());
}

void TestUtilsInfo::devices()
{
    const Run result = run(*theDaemon, {"devices"});
    // Rows come in order of handle, with the handle right-aligned to two places.
    QCOMPARE(result.out, QByteArray(" 3 OK  three\tUnassigned none\n"
                                    " 4 NOK absent\tMonitor 1 left\n"
                                    " 5 DISABLED five\tMonitor 1 left\n"
                                    " 7 DISABLED gone\tUnassigned none\n"
                                    "12 OK  twelve\tMonitor 2.1 right\n"));
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
}

void TestUtilsInfo::devicesWhenAllAreDisabled()
{
    // Under handle 0 the value acts as the default for devices without one of their own, here 3, 4
    // and 12.
    Set(0, "enabled", "0");
    const Run result = run(*theDaemon, {"devices"});
    // Taken back before the checks, because a failing check leaves the function at once and the
    // default would then stay on for the later slots.
    QCOMPARE(HXApiRemove(0, "enabled"), 1);
    for (const QByteArray& line : result.out.split('\n')) {
        // Splitting after the last newline yields one empty piece, which is skipped. The first
        // three characters are the handle and a blank.
        if (!line.isEmpty())
            QVERIFY2(line.mid(3).startsWith("DISABLED "), line.constData());
    }
    // Without this count the loop above would also pass on empty output.
    QCOMPARE(result.out.count('\n'), 5);
}

void TestUtilsInfo::controllers()
{
    Run result = run(*theDaemon, {"supported"});
    QCOMPARE(result.out, QByteArray("001\tHID touch screen\n002\tVirtual touch device\n"));
    QCOMPARE(result.status, 0);
    // The matching column four blanks after the longest name.
    result = run(*theDaemon, {"pnpinfo"});
    // "Virtual touch device" has 20 characters, so the column starts at 24 and the 16 characters
    // of "HID touch screen" are followed by eight blanks. A controller without matches still gets
    // its padding.
    QCOMPARE(result.out, QByteArray("001\tHID touch screen        0eef;7224,790a\n"
                                    "002\tVirtual touch device    \n"));
    QCOMPARE(result.status, 0);
}

void TestUtilsInfo::connections()
{
    const Run result = run(*theDaemon, {"connections"});
    // The unplugged devices 4 and 7 are left out, while device 5 is listed although it is
    // disabled.
    QCOMPARE(result.out, QByteArray(" 3 virtual.three\n 5 virtual.five\n12 virtual.twelve\n"));
    QCOMPARE(result.status, 0);
}

void TestUtilsInfo::monitorsOfTwoScreens()
{
    // The second screen is the primary one; the first lies left of it.
    FakeDisplayList desktop;
    // The expected edges are the last pixels inside the rectangle: -1440 + 1440 - 1 gives the
    // right edge -1, and 0 + 900 - 1 the bottom 899.
    desktop.list = {DisplayInfo{1, "A", QRect(-1440, 0, 1440, 900), {}, 0, {}, false},
                    DisplayInfo{2, "B", QRect(0, 0, 1920, 1080), {}, 0, {}, true}};
    ScopedPlatformFake<DisplayList> fake(&desktop);
    const QByteArray layout = "VORN monitor layout information\n"
                              "  found 2 monitors\n"
                              "  primary monitor is 2\n"
                              "    Monitor 1:        left\n"
                              "      Left:   -1440\n"
                              "      Top:    0\n"
                              "      Right:  -1\n"
                              "      Bottom: 899\n"
                              "    Monitor 2:        right\n"
                              "      Left:   0\n"
                              "      Top:    0\n"
                              "      Right:  1919\n"
                              "      Bottom: 1079\n";
    for (const Words& words : QList<Words>{{"monitors"}, {"nodevice", "monitors"}, {"device", "3", "monitors"}}) {
        const Run result = inProcess([&] {
            // The selection is a global of this process, so it is put back to the first device
            // before each parse and no round depends on the words of the one before.
            gSelectedDevice = HXApiGetRelativeDevice(0);
            return Parser(words);
        });
        QCOMPARE(result.out, layout);
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.status, 0);
    }
    const Run result = inProcess([] { return Parser({"monitors", "all"}); });
    QVERIFY(result.out.startsWith("\nSYNTAX:"));
    // Called in this process, the parser's own -1 is seen; as the exit code of a process the same
    // value reads 255.
    QCOMPARE(result.status, -1);
}

void TestUtilsInfo::bootlog_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("logtrace");

    // The command ends with 1 when it has switched, unlike the listings, which end with 0.
    QTest::newRow("alone switches on") << QStringList{"bootlog"} << 1 << QByteArray("Bootlogging enabled\n") << QByteArray("y");
    QTest::newRow("off in any case") << QStringList{"bootlog", "OFF"} << 1 << QByteArray("Bootlogging disabled\n")
                                     << QByteArray("n");
    QTest::newRow("on") << QStringList{"bootlog", "on"} << 1 << QByteArray("Bootlogging enabled\n") << QByteArray("y");
    // The last two rows expect the "y" left by the row before them, so the order of the rows
    // matters. In the last one "off" is refused together with the extra word and must not have
    // switched anything.
    QTest::newRow("another word") << QStringList{"bootlog", "maybe"} << 255 << QByteArray() << QByteArray("y");
    QTest::newRow("too many words") << QStringList{"bootlog", "off", "now"} << 255 << QByteArray() << QByteArray("y");
}

void TestUtilsInfo::bootlog()
{
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, logtrace);
    const Run result = run(*theDaemon, words);
    QCOMPARE(result.status, status);
    if (status == 255)
        QVERIFY(result.out.startsWith("\nSYNTAX:"));
    else
        QCOMPARE(result.out, out);
    // The daemon keeps the switch in its ini file.
    QFile ini(theDaemon->iniFile());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY2(ini.readAll().contains("logtrace=" + logtrace), qPrintable(words.join(' ')));
}

void TestUtilsInfo::addAndDeleteDevices()
{
    Run result = run(*theDaemon, {"adddevice", "2", "added"});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out + result.err, QByteArray());
    // Handles are asked for by position until 0 marks the end of the list; the new device is
    // expected in the last place.
    const QList<unsigned char> handles = [] {
        QList<unsigned char> list;
        for (int i = 0; HXApiGetRelativeDevice(i) != 0; ++i)
            list << HXApiGetRelativeDevice(i);
        return list;
    }();
    const unsigned char added = handles.last();
    // 12 is the highest handle laid down in initTestCase.
    QVERIFY(added > 12);
    QCOMPARE(HXApiGetSetting(added, QStringLiteral("device_name")), QStringLiteral("added"));

    // Without a name, and of a controller that does not exist (a word that is no number is 0).
    result = run(*theDaemon, {"adddevice", "2"});
    QCOMPARE(result.status, 0);
    result = run(*theDaemon, {"adddevice", "99", "x"});
    QCOMPARE(result.err, QByteArray("Controller 99 does not exist\n"));
    QCOMPARE(result.status, 255);
    result = run(*theDaemon, {"adddevice", "x"});
    QCOMPARE(result.err, QByteArray("Controller 0 does not exist\n"));
    QCOMPARE(result.status, 255);

    result = run(*theDaemon, {"deldevice", QString::number(added)});
    QCOMPARE(result.status, 0);
    // -1 means that the handle no longer has a place in the list.
    QCOMPARE(HXApiGetRelativeDeviceFromHandle(added), -1);
    // A refused deletion says why.
    result = run(*theDaemon, {"deldevice", QString::number(added)});
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, QByteArray("Invalid handle\n"));
    QCOMPARE(result.status, 255);
}

QTEST_MAIN(TestUtilsInfo)
#include "tst_utilsinfo.moc"
