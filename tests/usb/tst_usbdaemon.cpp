// The transports in the running daemon, talked to by API clients: the real daemon on this
// machine's libusb; the daemon with the scripted USB host (vornfakeusb), whose device's packets
// reach a registered client as digitiser records and which answers the device verbs; and a
// serial device on a pty pair.

#include "../daemon/daemonfixture.h"
#include "daemonprocess.h"
#include "fakeusbhost.h"
#include "hidfixtures.h"
#include "hidreports.h"
#include "probeclient.h"
#include "ptypair.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

namespace {
// What the daemon makes of "plug 0eef 7224 1 1": the vendor id loses its leading zero, while bus
// and port are padded to four digits.
const QString kScreenKey = QStringLiteral("eef:7224..bus:0001-port:0001.");

// Finds the recording by its name. A missing one gives an empty device, which shows as an empty
// descriptor.
hidfixtures::Device Egalax()
{
    for (const hidfixtures::Device& device : hidfixtures::RecordedDevices()) {
        if (device.name == QLatin1String("egalax_capacitive_0eef_7224"))
            return device;
    }
    return {};
}

bool IsStatus(const _PointerEvent& event, const char* text)
{
    // The type is tested first, so the text is read from device status records only. The text must
    // match in full.
    return ProbeClient::isConfiguration(event, _ConfigDeviceStatus) && qstrcmp(event._pe._configEvent.text, text) == 0;
}

QString Base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The handle of the scripted screen once the daemon has registered it as connected: its
// "connected" notice goes out while the pass sets it up, before the primary thread takes it over.
QString ConnectedScreen(DaemonProcess& daemon, ProbeClient& client)
{
    // Asks the database for the screen's id and then the daemon whether that id is connected,
    // every 20 ms for up to 10 seconds. An empty string means it never got that far.
    QString id;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        id = sqlOnFile(daemon.databaseFile(),
                       {QStringLiteral("select id from vorn_connection where connection_key = '%1'").arg(kScreenKey)})
                 .value(0);
        // Until the row exists the id is empty and the daemon is not asked.
        if (!id.isEmpty()
            && client.call(QStringLiteral("isdeviceconnected"), {QStringLiteral("id=") + id}).scalar(QStringLiteral("connected"))
                   == QLatin1String("y"))
            return id;
        QTest::qWait(20);
    }
    return QString();
}

// Counts over everything the client holds, not just what is new, so the expected numbers add up
// through a test: a screen that connects, goes and returns has 2 "connected" notices.
int CountRecords(ProbeClient& client, const std::function<bool(const _PointerEvent&)>& test)
{
    int n = 0;
    for (const _PointerEvent& event : client.records())
        n += test(event) ? 1 : 0;
    return n;
}
}

class TestUsbDaemon : public QObject
{
    Q_OBJECT
private slots:
    void withoutUsbTheDaemonServes();
    void scriptedDeviceDeliversRecords();
    void deviceVerbs();
    void serialDevice();
};

void TestUsbDaemon::withoutUsbTheDaemonServes()
{
    DaemonProcess daemon;
    QVERIFY2(daemon.isValid(), qPrintable(daemon.error()));
    QVERIFY(daemon.start());
    ProbeClient client;
    QVERIFY(client.start(daemon.port()));
    QVERIFY(client.call(QStringLiteral("getdriverversion")).ok);
    const ProbeClient::Reply devices = client.call(QStringLiteral("usbdevices"));
    QVERIFY(devices.ok);
    QVERIFY(client.call(QStringLiteral("device_change")).ok);
    QVERIFY(client.call(QStringLiteral("usbattach"), {QStringLiteral("attach=y")}).ok);
    // With every argument given, the call gets as far as looking for the device. The next one
    // leaves out expected_length and fails on that, although device 1 is no more connected there:
    // arguments are checked first.
    QCOMPARE(client.call(QStringLiteral("hidgetfeature"), {"id=1", "expected_length=2", "iface=0", "data="}).error,
             QStringLiteral("Not connected"));
    QCOMPARE(client.call(QStringLiteral("hidgetfeature"), {"id=1"}).error,
             QStringLiteral("Internal error missing scalar expected_length"));
    // Asked again after the failed calls, to show that they did not stop the daemon from serving.
    QVERIFY(client.call(QStringLiteral("getdriverversion")).ok);
    QVERIFY(daemon.isRunning());
    // Only without this directory is an empty device list certain; elsewhere the machine's own
    // devices may be listed.
    if (!QDir(QStringLiteral("/dev/bus/usb")).exists()) {
        QVERIFY(devices.vector(QStringLiteral("device")).isEmpty());
        QFile log(daemon.logFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Line breaks and spaces are removed so that a message wrapped in the log is still found,
        // which is why the texts searched for below have none.
        const QByteArray text = log.readAll().replace("\r\n", "").replace(' ', "");
        // libusb either cannot start, or starts and lists nothing.
        QVERIFY(text.contains("noUSBdeviceswillbefound") || text.contains("libusbreportsnoUSBdevices"));
    }
}

void TestUsbDaemon::scriptedDeviceDeliversRecords()
{
    DaemonProcess daemon;
    daemon.setProgram(FakeUsbHost::program());
    QVERIFY(daemon.start());
    FakeUsbHost host(daemon.process());
    ProbeClient client;
    QVERIFY(client.start(daemon.port()));
    // Registered before the screen is plugged, so that its "connected" notice cannot be missed.
    QVERIFY(client.registerEvents(_EventTypeConfiguration | _EventTypeDigitiserEvent));

    const hidfixtures::Device screen = Egalax();
    QVERIFY(!screen.descriptor.isEmpty());
    // The host's id for the device, 1, is what the later packet, unplug and replug commands name.
    // It is not the daemon's handle, which comes from the database.
    QCOMPARE(host.command(QStringLiteral("plug 0eef 7224 1 1 ") + QString::fromLatin1(screen.descriptor.toHex())),
             QStringList{"plugged 1"});
    // Asks for a pass now instead of waiting for the daemon to notice the new device.
    QVERIFY(client.call(QStringLiteral("device_change")).ok);
    QVERIFY(client.waitForRecord([](const _PointerEvent& e) { return IsStatus(e, "VORN device connected"); }, 10000) >= 0);
    const QString device = ConnectedScreen(daemon, client);
    QVERIFY(!device.isEmpty());
    const int handle = device.toInt();

    // A touch and its lift, as the device's report 1 carries them.
    const hidfixtures::ContactLayout layout = screen.reports.first();
    host.command(QStringLiteral("packet 1 81 ") + QString::fromLatin1(hidreports::InputReport(layout, {{0, 1000, 2000}}).toHex()));
    // The same contact at the same place, with the fourth value false for the lift.
    host.command(QStringLiteral("packet 1 81 ") + QString::fromLatin1(hidreports::InputReport(layout, {{0, 1000, 2000, false}}).toHex()));
    // Makes a test for this screen's digitiser records whose lowest contactStatus bit, the tip, is
    // as given.
    auto digitiser = [handle](bool tip) {
        return [handle, tip](const _PointerEvent& e) {
            return e.type == _EventTypeDigitiserEvent && e.hDevice == handle && bool(e._pe._digitiserEvent.contactStatus & 1) == tip;
        };
    };
    const int down = client.waitForRecord(digitiser(true), 5000);
    QVERIFY(down >= 0);
    // The search starts at the touch, so an earlier record without the tip bit cannot pass for the
    // lift.
    QVERIFY(client.waitForRecord(digitiser(false), 5000, down) > down);

    // Unplugged: one notice; back at the next pass.
    host.command(QStringLiteral("unplug 1"));
    QVERIFY(client.waitForRecord([](const _PointerEvent& e) { return IsStatus(e, "VORN device disconnected"); }, 5000) >= 0);
    // Gives a second notice time to arrive before the count is taken.
    QTest::qWait(500);
    QCOMPARE(CountRecords(client, [](const _PointerEvent& e) { return IsStatus(e, "VORN device disconnected"); }), 1);
    // The notice comes from the event thread; the primary thread marks the device a moment later.
    QTRY_COMPARE(client.call(QStringLiteral("isdeviceconnected"), {QStringLiteral("id=%1").arg(handle)}).scalar(QStringLiteral("connected")),
                 QStringLiteral("n"));
    host.command(QStringLiteral("replug 1"));
    QVERIFY(client.call(QStringLiteral("device_change")).ok);
    QTRY_COMPARE_WITH_TIMEOUT(
        CountRecords(client, [](const _PointerEvent& e) { return IsStatus(e, "VORN device connected"); }), 2, 10000);
    // The same handle is connected again: a replugged screen keeps its database row.
    QTRY_COMPARE(client.call(QStringLiteral("isdeviceconnected"), {QStringLiteral("id=%1").arg(handle)}).scalar(QStringLiteral("connected")),
                 QStringLiteral("y"));
}

void TestUsbDaemon::deviceVerbs()
{
    DaemonProcess daemon;
    daemon.setProgram(FakeUsbHost::program());
    QVERIFY(daemon.start());
    FakeUsbHost host(daemon.process());
    ProbeClient client;
    QVERIFY(client.start(daemon.port()));
    QVERIFY(client.registerEvents(_EventTypeConfiguration));
    host.command(QStringLiteral("plug 0eef 7224 1 1 ") + QString::fromLatin1(Egalax().descriptor.toHex()));
    QVERIFY(client.call(QStringLiteral("device_change")).ok);
    QVERIFY(client.waitForRecord([](const _PointerEvent& e) { return IsStatus(e, "VORN device connected"); }, 10000) >= 0);
    const QString screen = ConnectedScreen(daemon, client);
    QVERIFY(!screen.isEmpty());
    const QString id = QStringLiteral("id=") + screen;
    QCOMPARE(client.call(QStringLiteral("usbdevices")).vector(QStringLiteral("device")), QStringList{"VID:0xeef PID:0x7224"});

    // The device's answer comes back as response_data, padded with zeros.
    host.command(QStringLiteral("answer 1 a1 01 0302 aabbcc"));
    // Drops the requests recorded while the screen was set up, so that the list compared below
    // holds only those of the verbs. The scripted answer stays in force, as the next call shows.
    host.command(QStringLiteral("clear"));
    // The data byte 02 is the report id and ends up as the low byte of wValue 0302. Four bytes are
    // asked for and three answered, so aabbcc comes back as aabbcc00.
    ProbeClient::Reply reply = client.call(QStringLiteral("hidgetfeature"),
                                           {id, "expected_length=4", "iface=0", "data=" + Base64(QByteArray(1, char(2)))});
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(reply.scalar(QStringLiteral("response_data")), Base64(QByteArray::fromHex("aabbcc00")));
    // Two bytes with a buffer_length of 3: the request carries 050100, filled up with a zero, and
    // the first byte gives wValue 0305.
    QVERIFY(client.call(QStringLiteral("hidsetfeature"), {id, "buffer_length=3", "iface=0", "data=" + Base64("\x05\x01")}).ok);
    // The macro's len=0002 limits the same answer to its first two bytes, aabb.
    reply = client.call(QStringLiteral("sendlegacymacrosynchronous"),
                        {id, "macro=[USB type=CLASS_INTERFACE flags=1 req=01 val=0302 idx=0000 len=0002][END]"});
    QCOMPARE(reply.scalar(QStringLiteral("response_data")), Base64(QByteArray::fromHex("aabb")));
    // This macro succeeds without data and sends no request, so the list below has three entries
    // for four calls.
    reply = client.call(QStringLiteral("sendmacrosynchronous"), {id, "macro=after_start_interrupts"});
    QVERIFY(reply.ok);
    QCOMPARE(reply.scalar(QStringLiteral("response_data")), QString());
    QCOMPARE(host.setups(1), (QStringList{"a1 01 0302 0000 0004", "21 09 0305 0000 0003 050100", "a1 01 0302 0000 0002"}));

    // The threshold sequence: 36 requests, the value twice among them, read back from 0xC8.
    QByteArray c8(350, '\0');
    // The last two bytes, high byte first, are 0x012c, or 300. The reply's val is this figure read
    // back from the device, not the 70000 asked for.
    c8[348] = char(0x01);
    c8[349] = char(0x2c);
    host.command(QStringLiteral("answer 1 a1 01 03c8 ") + QString::fromLatin1(c8.toHex()));
    host.command(QStringLiteral("clear"));
    reply = client.call(QStringLiteral("setcooltouchthreshold"), {id, "val=70000"});
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(reply.scalar(QStringLiteral("val")), QStringLiteral("300"));
    const QStringList steps = host.setups(1);
    QCOMPARE(steps.size(), 36);
    QCOMPARE(steps.at(0), QStringLiteral("a1 01 0344 0000 03ff"));
    // 70000 is 0x11170 and does not fit in 16 bits; the packet carries its low half, the bytes 11
    // 70.
    const QString threshold = QStringLiteral("21 09 03c2 0000 0010 c20203002b0002117000000000000000");
    QCOMPARE(steps.at(18), threshold);
    QCOMPARE(steps.at(24), threshold);
    QCOMPARE(steps.at(35), QStringLiteral("21 09 03c2 0000 0010 c201a600000000000000000000000000"));

    // Handles that lead to no USB device, or to none at all.
    QCOMPARE(client.call(QStringLiteral("hidsetfeature"), {"id=999", "buffer_length=1", "iface=0", "data="}).error,
             QStringLiteral("Not connected"));
    // An unknown id has a different error here than in hidsetfeature. The screen's own id is
    // accepted next, although it is a USB device.
    QCOMPARE(client.call(QStringLiteral("sendrs232"), {"id=999", "delayms=0", "data="}).error, QStringLiteral("Device not found"));
    QVERIFY(client.call(QStringLiteral("sendrs232"), {id, "delayms=0", "data=" + Base64("x")}).ok);

    // Detached, the device's transfers end and passes find nothing; attached, it is back.
    QVERIFY(client.call(QStringLiteral("usbattach"), {QStringLiteral("attach=n")}).ok);
    QVERIFY(client.waitForRecord([](const _PointerEvent& e) { return IsStatus(e, "VORN device disconnected"); }, 5000) >= 0);
    QVERIFY(client.call(QStringLiteral("device_change")).ok);
    // Long enough for a pass to bring the screen back if detaching had not held. The count stays
    // at 1, the connection made at the start of the test.
    QTest::qWait(1500);
    QCOMPARE(CountRecords(client, [](const _PointerEvent& e) { return IsStatus(e, "VORN device connected"); }), 1);
    QVERIFY(client.call(QStringLiteral("usbattach"), {QStringLiteral("attach=y")}).ok);
    QVERIFY(client.call(QStringLiteral("device_change")).ok);
    QTRY_COMPARE_WITH_TIMEOUT(
        CountRecords(client, [](const _PointerEvent& e) { return IsStatus(e, "VORN device connected"); }), 2, 10000);
}

void TestUsbDaemon::serialDevice()
{
    PtyPair line;
    QVERIFY(line.isValid());
    // The daemon opens serial lines only; in this build the pty counts as one.
    DaemonProcess daemon;
    daemon.setProgram(FakeUsbHost::program());
    // This run creates the database and exits, so that the serial screen can be added before the
    // daemon proper starts and opens its line.
    QCOMPARE(daemon.run({QStringLiteral("-dbinitonly")}), 0);
    const QString device = addSerialScreen(daemon.databaseFile(), line.slavePath());
    QVERIFY(!device.isEmpty());

    QVERIFY(daemon.start());
    // The daemon writes a carriage return and line feed when it opens the line. Reading them here
    // leaves exactly "hello" for the next read.
    QCOMPARE(line.read(2).toHex(), QByteArray("0d0a"));
    ProbeClient client;
    QVERIFY(client.start(daemon.port()));
    QVERIFY(client.registerEvents(_EventTypeDigitiserEvent));
    const QString id = QStringLiteral("id=") + device;
    QVERIFY(client.call(QStringLiteral("sendrs232"), {id, "delayms=500", "data=" + Base64("hello")}).ok);
    QCOMPARE(line.read(5), QByteArray("hello"));
    // The device exists and its line is open, but a HID request needs a USB connection, so the
    // error is the one for an unknown device.
    QCOMPARE(client.call(QStringLiteral("hidgetfeature"), {id, "expected_length=2", "iface=0", "data="}).error,
             QStringLiteral("Not connected"));

    // Bytes on the line become the device's touches.
    QVERIFY(line.write(QByteArray::fromHex("C00A14" "800A14")));
    auto digitiser = [&device](bool tip) {
        return [&device, tip](const _PointerEvent& e) {
            return e.type == _EventTypeDigitiserEvent && e.hDevice == device.toInt()
                   && bool(e._pe._digitiserEvent.contactStatus & 1) == tip;
        };
    };
    const int down = client.waitForRecord(digitiser(true), 5000);
    QVERIFY(down >= 0);
    // Starts from the touch's index. That record has its tip bit set and cannot match, so a hit is
    // necessarily a later one.
    QVERIFY(client.waitForRecord(digitiser(false), 5000, down) > down);
}

QTEST_MAIN(TestUsbDaemon)
#include "tst_usbdaemon.moc"
