// The USB transport on the scripted host: which devices it opens, the exact requests it sends
// while it probes and sets them up, the readers' packets reaching the device's connection, what
// each way a transfer can end leads to, identical devices side by side, device requests and
// macros, the claim, descriptors too short to read, and a transport that keeps going when a pass
// fails or there is no USB at all.

#include "usbtest.h"

#include "vorn/usb/usbmacro.h"

#include "evk/evkcommon/evkerror.h"
#include "platform/pathmapper.h"

#include <QtTest>

using inputtest::logged;
using inputtest::scalar;
using usbtest::Receiver;
using usbtest::Rig;
using usbtest::Screen;
using usbtest::Texts;
using usbtest::Touch;

namespace {
// These are vendor ids, and each has a controller of its own from initTestCase. Choosing the
// vendor for a scripted device therefore chooses the settings it runs with.
const int kMain = 0x1a2b;       // products 10 to 12, one transfer in flight
const int kFour = 0x1a2d;       // four transfers in flight
const int kQualified = 0x1a2c;  // product 20, high bcdDevice only
const int kTwoInterfaces = 0x1a2e;
// Its controller has two report descriptors and a rule that picks one by packet length.
const int kRule = 0x1a30;

// What completionStatuses does to a running device. The values travel through an int column and
// are cast back there; the status column counts for EndWithStatus alone.
enum Action { EndWithStatus, Unplug, Detach, EmptyPacket };

// Builds the bind key expected for a device without a serial number: the part between the two dots
// stays empty and the location tells devices apart. Key(0x1a2b, 0x10) gives
// "1a2b:10..bus:0001-port:0001.". The ports are taken as finished text, so callers pad them to
// four digits.
QString Key(int vendor, int product, int bus = 1, const QString& ports = QStringLiteral("0001"))
{
    return QStringLiteral("%1:%2..bus:%3-port:%4.").arg(vendor, 0, 16).arg(product, 0, 16).arg(bus, 4, 16, QLatin1Char('0')).arg(ports);
}

QString Hex4(int value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Runs the request and returns the text of the EVKError it throws, or an empty string when it
// throws none. Comparing with QString() thus checks for success. Other exception types are not
// caught and leave the test.
QString ErrorOf(const std::function<void()>& request)
{
    try {
        request();
    } catch (const EVKError& error) {
        return QString(error);
    }
    return QString();
}
}

// A Rig joins the scripted host in rig.usb with the transport under test. Most tests plug a
// device, start the rig, fetch the connection by its bind key, then change something on the host
// and ask for a pass. The work happens on other threads, hence the QTRY checks wherever a result
// arrives on its own. The controllers made in initTestCase are shared by all tests, while the log
// starts again before each one.
class TestUsbTransport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void probesAndSetsUpADevice();
    void controllerMatchingSelectsDevices();
    void completionStatuses_data();
    void completionStatuses();
    void unpluggedDeviceComesBack();
    void deviceWithTwoInterfaces();
    void identicalDevicesWithoutSerialNumbers();
    void featureReports();
    void unansweredRequests();
    void legacyMacros_data();
    void legacyMacros();
    void textMacros();
    void selectionRuleSwitchesDescriptor();
    void claims();
    void shortDescriptors_data();
    void shortDescriptors();
    void failedPassLeavesTheThreadRunning();
    void withoutUsb();
    void terminateEndsAStalledPass();

private:
    // Two controllers with the same macro text, so that textMacros can tell a hold-back for one
    // controller from a hold-back of the macro as a whole.
    QString theMacroControllerA, theMacroControllerB;
};

// One main screen plugged and the transport started: the scripted device and its connection.
bool startMainScreen(Rig& rig, int& id, Connection*& connection)
{
    // Both results go to the caller through references. The connection is null when the rig does
    // not start or the key has no connection, and the function then returns false.
    id = rig.usb->plug(Screen(kMain, 0x10));
    connection = rig.start() ? rig.connection(Key(kMain, 0x10)) : nullptr;
    return connection != nullptr;
}

void TestUsbTransport::initTestCase()
{
    inputtest::initDatabase();
    usbtest::ShortIntervals();
    // Passes only at start and on request; no claim at start unless a test asks for it.
    usbtest::SetGlobal(QStringLiteral("usb.enum_time_secs"), QStringLiteral("3600"));
    usbtest::SetGlobal(QStringLiteral("disable_initial_claim_device"), QStringLiteral("1"));
    usbtest::SetGlobal(QStringLiteral("usb.enum_delay_after_force_claim"), QStringLiteral("1"));
    // The range is hex and includes both ends, so 0x12 is supported and 0x13 is not;
    // controllerMatchingSelectsDevices plugs both.
    inputtest::setControllerSettings(inputtest::newControllerId(), usbtest::ScreenType(QStringLiteral("1a2b;10-12")));
    inputtest::setControllerSettings(inputtest::newControllerId(),
                                     usbtest::ScreenType(QStringLiteral("1a2d;1"), {"libusb.concurrent_interrupts=4"}));
    inputtest::setControllerSettings(inputtest::newControllerId(), usbtest::ScreenType(QStringLiteral("1a2c;20;BCDDEVICEHI")));
    // The replacement edits the setting in the list that ScreenType returns, so it depends on the
    // exact text "usb_interfaces=0" being there. Without that text the controller would keep a
    // single interface.
    inputtest::setControllerSettings(inputtest::newControllerId(),
                                     usbtest::ScreenType(QStringLiteral("1a2e;1"))
                                         .replaceInStrings(QStringLiteral("usb_interfaces=0"), QStringLiteral("usb_interfaces=0,1")));
    const QString single = QString::fromLatin1(hidreports::DescriptorText(hidfixtures::SingleTouch().descriptor));
    const QString parallel = QString::fromLatin1(hidreports::DescriptorText(hidfixtures::ParallelTen().descriptor));
    // Descriptor a is the one in use at first. A packet of 64 bytes selects a and one of 18 bytes
    // selects b.
    inputtest::setControllerSettings(inputtest::newControllerId(),
                                     usbtest::ScreenType(QStringLiteral("1a30;1"),
                                                         {"hid.report_descriptor.selection_rule=len=64,a;len=18,b",
                                                          "hid.report_descriptor.selected=a",
                                                          "hid.report_descriptor.a=" + parallel,
                                                          "hid.report_descriptor.b=" + single}));
    // The macro mixes what the text form allows: words in any order, a comment line, a line for an
    // endpoint and a line with a word that means nothing. textMacros spells out what must be sent
    // for it.
    const QString macro = QStringLiteral("once\n"
                                         "recipient=interface type=class direction=out request=09 value=0302 index=0000 data=aabbcc\n"
                                         "// a note, nothing to send\n"
                                         "type=vendor request=01 value=0001 length=0002 direction=in\n"
                                         "endpoint=02 data=0102\n"
                                         "request=01 oops");
    theMacroControllerA = inputtest::newControllerId();
    theMacroControllerB = inputtest::newControllerId();
    inputtest::setControllerSettings(theMacroControllerA, {"usb.macro.test=" + macro});
    inputtest::setControllerSettings(theMacroControllerB, {"usb.macro.test=" + macro});
}

void TestUsbTransport::init()
{
    // Clears what earlier tests logged. The tests compare exact counts of log lines, and leftovers
    // would make them wrong.
    inputtest::startLog();
}

void TestUsbTransport::probesAndSetsUpADevice()
{
    Rig rig;
    // Bus 3 and ports 2, then 1, become "bus:0003-port:0002-0001" both in the bind key and in the
    // stored location setting.
    FakeUsbBackend::Device device = Screen(kMain, 0x11, 3, {2, 1});
    device.manufacturer = QStringLiteral("Maker");
    const int id = rig.usb->plug(device);
    QVERIFY(rig.start());
    Connection* connection = rig.connection(QStringLiteral("1a2b:11..bus:0003-port:0002-0001."));
    QVERIFY(connection);

    // The probe, the interface's own descriptor, then maximum contacts and device mode, once
    // during the pass and once when the reader started.
    const QString descriptor = Hex4(hidfixtures::ParallelTen().descriptor.size() + 1024);
    // Each text is request type, request, value, index and length in hex, then the data sent. The
    // configuration is asked for twice, first with 40 bytes and then with 34, which is one
    // configuration, interface, HID and endpoint descriptor (9 + 9 + 9 + 7). The report descriptor
    // is asked for with 1024 bytes more than it has.
    QCOMPARE(Texts(rig.usb->controlTransfers(id)),
             (QStringList{"80 06 0100 0000 0012", "80 06 0200 0000 0028", "80 06 0200 0000 0022", "21 0a 0000 0000 0000",
                          "81 06 2200 0000 " + descriptor, "81 06 2200 0000 " + descriptor, "a1 01 0302 0000 0002",
                          "21 09 0303 0000 0003 030201", "a1 01 0302 0000 0002", "a1 01 0302 0000 0002",
                          "21 09 0303 0000 0003 030201"}));
    // The order matters: the kernel driver has to let go of the interface before it can be
    // claimed, and the alternate setting can only be chosen on a claimed interface.
    QCOMPARE(rig.usb->calls(id), (QStringList{"open 1", "setconfig 1 1", "detach 1 0", "claim 1 0", "altsetting 1 0 0",
                                              "clearhalt 1 81"}));
    QCOMPARE(connection->Vid(), kMain);
    QCOMPARE(connection->Pid(), 0x11);
    QCOMPARE(connection->Manufacturer(), QStringLiteral("Maker"));
    QCOMPARE(scalar(QStringLiteral("select value from vorn_setting where name = 'location' and id_vorn_connection = ")
                        + connection->ConnectionId(),
                    QStringLiteral("value")),
             QStringLiteral("bus:0003-port:0002-0001"));
    QCOMPARE(logged(QStringLiteral("VORN device connected")), 1);

    Receiver receiver(connection);
    // This device has one transfer in flight, so the second packet gets through only if the
    // transfer is submitted again after the first. The count below confirms that it is waiting
    // once more.
    rig.usb->sendPacket(id, 0x81, Touch(100, 200));
    rig.usb->sendPacket(id, 0x81, Touch(110, 210));
    QTRY_COMPARE(receiver.reports, (QStringList{"100,200", "110,210"}));
    QCOMPARE(rig.usb->inFlight(id), 1);

    // Known by its location, the device is left alone by later passes.
    rig.usb->clearRecords();
    // The records were emptied just before, so any request or call found now was made by this
    // pass.
    QVERIFY(rig.pass());
    QVERIFY(rig.usb->controlTransfers(id).isEmpty());
    QVERIFY(rig.usb->calls(id).isEmpty());
}

void TestUsbTransport::controllerMatchingSelectsDevices()
{
    Rig rig;
    const int first = rig.usb->plug(Screen(kMain, 0x10, 1, {1}));
    const int last = rig.usb->plug(Screen(kMain, 0x12, 1, {2}));
    const int outside = rig.usb->plug(Screen(kMain, 0x13, 1, {3}));
    // The same description is plugged twice with a different bcdDevice. 0x8100 leads to the key
    // with BCDDEVICEHI, which has a controller; 0x0100 is low and has none.
    FakeUsbBackend::Device high = Screen(kQualified, 0x20, 1, {4});
    high.bcdDevice = 0x8100;
    const int qualified = rig.usb->plug(high);
    high.bcdDevice = 0x0100;
    high.ports = {5};
    const int low = rig.usb->plug(high);
    QVERIFY(rig.start());
    QVERIFY(rig.connection(Key(kMain, 0x10)));
    for (const int opened : {first, last, qualified})
        QVERIFY2(rig.usb->calls(opened).contains(QStringLiteral("open %1").arg(opened)), qPrintable(QString::number(opened)));
    // A device without a matching controller is not even opened, so other programs can go on using
    // it.
    for (const int skipped : {outside, low})
        QVERIFY(rig.usb->calls(skipped).isEmpty());
    QVERIFY(logged(QStringLiteral("Looking for key 1a2c:20:BCDDEVICEHI")));
    // At least two, because the product outside the range and the low bcdDevice both end without a
    // key.
    QVERIFY(logged(QStringLiteral("Key not found")) >= 2);
}

void TestUsbTransport::completionStatuses_data()
{
    // A row names the vendor, what happens to the device, the line logged for the transfer that
    // ended by itself, the line of the transfer that closes the device, and how many transfers
    // come back cancelled. An empty text means that no such line is checked or expected.
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<QString>("closingLine");
    QTest::addColumn<int>("cancelled");
    QTest::addColumn<bool>("ends");

    // The others are cancelled, and the last of them to come back closes the device.
    QTest::newRow("a stall among four") << kFour << int(EndWithStatus) << int(LIBUSB_TRANSFER_STALL)
                                        << "USB: (LIBUSB_TRANSFER_STALL) " << "USB: (LIBUSB_TRANSFER_CANCELLED closing device) "
                                        << 3 << true;
    // With a single transfer nothing is left to cancel. The failing transfer is also the last one,
    // so its own status appears in the closing line.
    QTest::newRow("a stall of the only one") << kMain << int(EndWithStatus) << int(LIBUSB_TRANSFER_STALL)
                                             << "USB: (LIBUSB_TRANSFER_STALL) " << "USB: (LIBUSB_TRANSFER_STALL closing device) "
                                             << 0 << true;
    QTest::newRow("an error among four") << kFour << int(EndWithStatus) << int(LIBUSB_TRANSFER_ERROR)
                                         << "USB: (LIBUSB_TRANSFER_ERROR) " << "USB: (LIBUSB_TRANSFER_CANCELLED closing device) "
                                         << 3 << true;
    QTest::newRow("a time-out of the only one") << kMain << int(EndWithStatus) << int(LIBUSB_TRANSFER_TIMED_OUT)
                                                << "USB: (LIBUSB_TRANSFER_TIMED_OUT) "
                                                << "USB: (LIBUSB_TRANSFER_TIMED_OUT closing device) " << 0 << true;
    // No transfer is cancelled by the transport here: all four end by themselves and log the
    // notice, and no closing line follows.
    QTest::newRow("unplugged") << kFour << int(Unplug) << 0 << "Disconnect notification for VID 0x1a2d" << QString() << 0 << true;
    // No transfer failed, so all four are cancelled, against three when one of them ended with an
    // error.
    QTest::newRow("detached") << kFour << int(Detach) << 0 << QString() << "USB: (LIBUSB_TRANSFER_CANCELLED closing device) "
                              << 4 << true;
    // An overflow costs one packet, not the device: the transfer is submitted again and four stay
    // in flight.
    QTest::newRow("an overflow") << kFour << int(EndWithStatus) << int(LIBUSB_TRANSFER_OVERFLOW) << QString() << QString() << 0
                                 << false;
    QTest::newRow("an empty packet") << kFour << int(EmptyPacket) << 0 << QString() << QString() << 0 << false;
}

void TestUsbTransport::completionStatuses()
{
    QFETCH(int, vendor);
    QFETCH(int, action);
    QFETCH(int, status);
    QFETCH(QString, statusLine);
    QFETCH(QString, closingLine);
    QFETCH(int, cancelled);
    QFETCH(bool, ends);

    Rig rig;
    // The product must be one that the controller of this vendor lists: 0x10 lies in 10-12, and
    // the other vendor has product 1 alone.
    const int product = vendor == kMain ? 0x10 : 1;
    const int transfers = vendor == kFour ? 4 : 1;
    const int id = rig.usb->plug(Screen(vendor, product));
    QVERIFY(rig.start());
    Connection* connection = rig.connection(Key(vendor, product));
    QVERIFY(connection);
    QCOMPARE(rig.usb->inFlight(id, 0x81), transfers);
    Receiver receiver(connection);
    // Starts the log again after setup, so the counts below belong to the event alone.
    inputtest::startLog();

    switch (Action(action)) {
    case EndWithStatus:
        QVERIFY(rig.usb->endTransfer(id, 0x81, status));
        break;
    case Unplug:
        rig.usb->unplug(id);
        break;
    case Detach:
        VORN_libusb::USBAttach(false);
        break;
    case EmptyPacket:
        rig.usb->sendPacket(id, 0x81, QByteArray());
        break;
    }

    if (!ends) {
        // The transfer goes on; nothing was delivered and the device stays.
        QTest::qWait(50);
        // Nothing happening cannot be waited for, hence the fixed pause before these checks.
        QCOMPARE(rig.usb->inFlight(id, 0x81), transfers);
        QVERIFY(receiver.reports.isEmpty());
        QCOMPARE(logged(QStringLiteral("VORN device disconnected")), 0);
        QVERIFY(connection->TransportConnected());
        return;
    }
    // Every transfer ends, the device is closed once and its connection is left disconnected.
    QTRY_COMPARE(rig.usb->liveTransfers(), 0);
    // Both waits come before the log is counted. Counting earlier could miss lines that the
    // remaining transfers still have to write.
    QTRY_VERIFY(!connection->TransportConnected());
    QCOMPARE(logged(QStringLiteral("VORN device disconnected")), 1);
    // The closing bracket and the space are part of the search text. They keep out the line that
    // reads "CANCELLED closing device) ", which is counted separately below.
    QCOMPARE(logged(QStringLiteral("USB: (LIBUSB_TRANSFER_CANCELLED) ")), cancelled);
    // Unplugging is reported once for each transfer, so four lines are expected there and one for
    // a failed transfer.
    if (!statusLine.isEmpty())
        QCOMPARE(logged(statusLine), action == Unplug ? transfers : 1);
    QCOMPARE(logged(QStringLiteral("closing device")), closingLine.isEmpty() ? 0 : 1);
    if (!closingLine.isEmpty())
        QCOMPARE(logged(closingLine), 1);

    // The next pass closes the handle and opens the device again.
    if (action == Unplug)
        rig.usb->replug(id);
    if (action == Detach)
        VORN_libusb::USBAttach(true);
    QVERIFY(rig.pass());
    QTRY_VERIFY(connection->TransportConnected());
    // One open handle means that the old one was closed before or while the device was opened
    // again; a leaked handle would make it two.
    QCOMPARE(rig.usb->openHandles(), 1);
    QTRY_COMPARE(rig.usb->inFlight(id, 0x81), transfers);
    // The receiver was attached before the failure. Hearing this packet shows that the reopened
    // device feeds the same Connection object.
    rig.usb->sendPacket(id, 0x81, Touch(5, 6));
    QTRY_COMPARE(receiver.reports, QStringList{"5,6"});
}

void TestUsbTransport::unpluggedDeviceComesBack()
{
    Rig rig;
    const int id = rig.usb->plug(Screen(kMain, 0x10));
    QVERIFY(rig.start());
    Connection* connection = rig.connection(Key(kMain, 0x10));
    QVERIFY(connection);
    const QString handle = connection->ConnectionId();
    rig.usb->unplug(id);
    QTRY_VERIFY(!connection->TransportConnected());
    QVERIFY(rig.pass());
    // The handle is counted after a pass, since it is the pass that closes it and not the loss of
    // the device.
    QCOMPARE(rig.usb->openHandles(), 0);
    QCOMPARE(rig.usb->liveTransfers(), 0);
    // Passes without it change nothing; back at its place it is the same device.
    QVERIFY(rig.pass());
    QVERIFY(!connection->TransportConnected());
    rig.usb->replug(id);
    QVERIFY(rig.pass());
    QTRY_VERIFY(connection->TransportConnected());
    // The bind key is made from ids and location, so the same port leads back to the same
    // connection id.
    QCOMPARE(connection->ConnectionId(), handle);
    // The passes without the device must not report it lost again: one line for the loss, two for
    // the connections before and after.
    QCOMPARE(logged(QStringLiteral("VORN device disconnected")), 1);
    QCOMPARE(logged(QStringLiteral("VORN device connected")), 2);
}

void TestUsbTransport::deviceWithTwoInterfaces()
{
    Rig rig;
    FakeUsbBackend::Device device = Screen(kTwoInterfaces, 1);
    // A copy of the first interface that differs in its endpoint address alone, so the two readers
    // can be told apart by 0x81 and 0x82.
    FakeUsbBackend::Interface second = device.interfaces.first();
    second.endpoints.first().address = 0x82;
    device.interfaces.append(second);
    const int id = rig.usb->plug(device);
    QVERIFY(rig.start());
    QVERIFY(rig.connection(Key(kTwoInterfaces, 1)));
    QCOMPARE(rig.usb->inFlight(id, 0x81), 1);
    QCOMPARE(rig.usb->inFlight(id, 0x82), 1);
    QVERIFY(rig.usb->calls(id).contains(QStringLiteral("claim %1 1").arg(id)));
    QCOMPARE(logged(QStringLiteral("VORN device connected")), 1);

    // One device, one notice, however many readers it has.
    rig.usb->unplug(id);
    QTRY_COMPARE(rig.usb->liveTransfers(), 0);
    QTRY_VERIFY(!rig.connection(Key(kTwoInterfaces, 1))->TransportConnected());
    // Both readers notice the loss, but the device is reported as disconnected once.
    QCOMPARE(logged(QStringLiteral("Disconnect notification")), 2);
    QCOMPARE(logged(QStringLiteral("VORN device disconnected")), 1);
}

void TestUsbTransport::identicalDevicesWithoutSerialNumbers()
{
    Rig rig;
    // Ids match and there is no serial number, which leaves the port as the only difference
    // between the keys.
    const int a = rig.usb->plug(Screen(kMain, 0x12, 2, {1}));
    const int b = rig.usb->plug(Screen(kMain, 0x12, 2, {2}));
    QVERIFY(rig.start());
    Connection* first = rig.connection(Key(kMain, 0x12, 2, QStringLiteral("0001")));
    Connection* second = rig.connection(Key(kMain, 0x12, 2, QStringLiteral("0002")));
    QVERIFY(first && second);
    QVERIFY(first->ConnectionId() != second->ConnectionId());

    // A third one plugged in later gets a row of its own too, and all three deliver.
    const int c = rig.usb->plug(Screen(kMain, 0x12, 2, {3}));
    QVERIFY(rig.pass());
    Connection* third = rig.connection(Key(kMain, 0x12, 2, QStringLiteral("0003")));
    QVERIFY(third);
    // Counts rows in the database as well, because separate objects in memory could still share
    // one stored connection.
    QCOMPARE(scalar(QStringLiteral("select count(distinct id) as n from vorn_connection where connection_key like '1a2b:12..bus:0002-%'"),
                    QStringLiteral("n")),
             QStringLiteral("3"));
    // Each device sends its own coordinates, so a packet delivered to the wrong connection fails
    // the comparison.
    Receiver onFirst(first), onSecond(second), onThird(third);
    rig.usb->sendPacket(a, 0x81, Touch(1, 1));
    rig.usb->sendPacket(b, 0x81, Touch(2, 2));
    rig.usb->sendPacket(c, 0x81, Touch(3, 3));
    QTRY_COMPARE(onFirst.reports, QStringList{"1,1"});
    QTRY_COMPARE(onSecond.reports, QStringList{"2,2"});
    QTRY_COMPARE(onThird.reports, QStringList{"3,3"});
    // The first connection must still be the one registered under its id after the third device
    // arrived.
    QCOMPARE(Connection::GetConnection(first->ConnectionId()), first);
}

void TestUsbTransport::featureReports()
{
    Rig rig;
    int id = 0;
    Connection* connection = nullptr;
    QVERIFY(startMainScreen(rig, id, connection));
    void* handle = connection->DataSourceHandle();
    rig.usb->answer(id, 0xA1, 0x01, 0x0302, -1, {LIBUSB_TRANSFER_COMPLETED, QByteArray::fromHex("112233"), false});
    rig.usb->answer(id, 0xA1, 0x01, 0x0304, -1, {LIBUSB_TRANSFER_STALL, QByteArray(), false});
    // Drops the requests made during setup, so that the list compared below holds this test's
    // three requests and no others.
    rig.usb->clearRecords();

    // A device that answers 3 of 8 bytes: the rest are zero.
    QByteArray data(1, char(0x02));
    // The first byte of the buffer is the report id: 02 gives the value 0302. The buffer is then
    // replaced by the answer, filled up to the 8 bytes asked for.
    USBDataSource::HIDGetFeature(handle, 0, data, 8);
    QCOMPARE(data.toHex(), QByteArray("1122330000000000"));
    QByteArray none;
    // An empty buffer has no report id and asks for report 0, value 0300.
    USBDataSource::HIDGetFeature(handle, 0, none, 4);
    // A set longer than its bytes is padded with zeros.
    USBDataSource::HIDSetFeature(handle, 1, QByteArray::fromHex("0501"), 4);
    // The set takes its report id from the first byte too, 05 for 0305, but also sends that byte
    // as data. Its second argument, 1, ends up in the index field.
    QCOMPARE(Texts(rig.usb->controlTransfers(id)),
             (QStringList{"a1 01 0302 0000 0008", "a1 01 0300 0000 0004", "21 09 0305 0001 0004 05010000"}));

    QByteArray stalled(1, char(0x04));
    QCOMPARE(ErrorOf([&] { USBDataSource::HIDGetFeature(handle, 0, stalled, 2); }), QStringLiteral("USB error: Pipe error"));
    // On failure the caller's buffer keeps what it held.
    QCOMPARE(stalled, QByteArray(1, char(0x04)));
    QCOMPARE(ErrorOf([&] { USBDataSource::HIDGetFeature(nullptr, 0, stalled, 2); }), QStringLiteral("Not connected"));
}

void TestUsbTransport::unansweredRequests()
{
    Rig rig;
    int id = 0;
    Connection* connection = nullptr;
    QVERIFY(startMainScreen(rig, id, connection));
    void* handle = connection->DataSourceHandle();
    // The last field makes the host keep the request without ever answering. Report 06 gives way
    // to a cancel; report 07 gets the same answer with ignoresCancel set.
    FakeUsbBackend::Answer silent{LIBUSB_TRANSFER_COMPLETED, QByteArray(), true};
    rig.usb->answer(id, 0xA1, 0x01, 0x0306, -1, silent);
    silent.ignoresCancel = true;
    rig.usb->answer(id, 0xA1, 0x01, 0x0307, -1, silent);
    const QString timedOut = QStringLiteral("USB error: Operation timed out");

    // Never answered: cancelled after the wait, and the request fails with a time-out.
    QByteArray data(1, char(0x06));
    QCOMPARE(ErrorOf([&] { USBDataSource::HIDGetFeature(handle, 0, data, 4); }), timedOut);
    QCOMPARE(data, QByteArray(1, char(0x06)));
    // The one left is the interrupt transfer of the reader; the cancelled request has already been
    // freed.
    QCOMPARE(rig.usb->liveTransfers(), 1);

    // Not even the cancel ends it: the caller goes, and the transfer is freed once it ends.
    data[0] = char(0x07);
    QCOMPARE(ErrorOf([&] { USBDataSource::HIDGetFeature(handle, 0, data, 4); }), timedOut);
    // The abandoned request now counts beside the interrupt transfer. It outlives the call that
    // made it, until the unplugging ends both.
    QCOMPARE(rig.usb->liveTransfers(), 2);
    rig.usb->unplug(id);
    QTRY_COMPARE(rig.usb->liveTransfers(), 0);
    QTRY_VERIFY(!connection->TransportConnected());
}

void TestUsbTransport::legacyMacros_data()
{
    QTest::addColumn<QString>("macro");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("error");
    // With flags=1 the request reads, which gives type a1 for a class request to an interface.
    // Numbers are hex, so len=03FF asks for 1023 bytes.
    QTest::newRow("get report") << "[USB type=CLASS_INTERFACE flags=1 req=01 val=0344 idx=0000 len=03FF][END]"
                                << "a1 01 0344 0000 03ff" << QString();
    QTest::newRow("set report") << "[USB type=CLASS_INTERFACE flags=0 req=09 val=03C2 idx=0000 len=0010]C2 01 A0 00 01 00 00 00 00 00 00 00 00 00 00 00[END]"
                                << "21 09 03c2 0000 0010 c201a000010000000000000000000000" << QString();
    // When sending, the length is that of the data: two bytes, although len says 0010. A missing
    // idx counts as 0000.
    QTest::newRow("len unused when sending") << "[USB type=CLASS_INTERFACE flags=0 req=09 val=0302 len=0010]02 01[END]"
                                             << "21 09 0302 0000 0002 0201" << QString();
    QTest::newRow("vendor with its index") << "[HEX][USB type=VENDOR_DEVICE flags=1 req=05 val=0001 idx=0002 len=0004][END]"
                                           << "c0 05 0001 0002 0004" << QString();
    // A macro with an endpoint becomes an interrupt transfer instead of a control request. The
    // endpoint may come from the type or from an ep key, and idx has no effect on it.
    QTest::newRow("an endpoint") << "[USB type=ep2]55 01 13[END]" << "interrupt 02 550113" << QString();
    QTest::newRow("an endpoint key") << "[USB ep=1] 55 01 13 [END]" << "interrupt 01 550113" << QString();
    QTest::newRow("an endpoint key after [HEX], with idx") << "[HEX][USB idx=1 ep=03]81 01 02 DC AA[END]"
                                                           << "interrupt 03 810102dcaa" << QString();
    // Type and ep key may both name the endpoint as long as they agree, while an endpoint beside a
    // control request is refused in the next row.
    QTest::newRow("the same endpoint twice") << "[USB type=EP2 ep=2]01[END]" << "interrupt 02 01" << QString();
    QTest::newRow("an endpoint key beside a request") << "[USB type=CLASS_INTERFACE ep=1 flags=0 req=09]01[END]"
                                                     << QString() << "Invalid macro type: CLASS_INTERFACE with ep=1";
    // The type must name one request kind and one recipient. Two kinds, or no recipient, are
    // refused with the type quoted as it was written.
    QTest::newRow("two request kinds") << "[USB type=vendor_class_device flags=0 req=01][END]" << QString()
                                       << "Invalid macro type: vendor_class_device";
    QTest::newRow("no recipient") << "[USB type=CLASS flags=0 req=09][END]" << QString() << "Invalid macro type: CLASS";
    QTest::newRow("no type") << "[USB flags=0 req=09][END]" << QString() << "Invalid macro type: ";
}

void TestUsbTransport::legacyMacros()
{
    QFETCH(QString, macro);
    QFETCH(QString, sent);
    QFETCH(QString, error);
    Rig rig;
    const int id = rig.usb->plug(Screen(kMain, 0x10));
    QVERIFY(rig.start());
    Connection* connection = rig.connection(Key(kMain, 0x10));
    QVERIFY(connection);
    // Two bytes for a request of 1023, so that the filling with zeros can be seen: 2 + 1021.
    rig.usb->answer(id, 0xA1, 0x01, 0x0344, -1, {LIBUSB_TRANSFER_COMPLETED, QByteArray::fromHex("0a0b"), false});
    rig.usb->clearRecords();

    // A marker that shows whether the call wrote to the response at all.
    QByteArray response("untouched");
    QCOMPARE(ErrorOf([&] { USBDataSource::SendLegacyMacroSynchronous(connection->DataSourceHandle(), macro, response); }), error);
    // Control requests and other calls are gathered in one list, so the comparison also proves
    // that the macro sent one thing and nothing besides.
    QStringList done = Texts(rig.usb->controlTransfers(id));
    // The calls without their device id, the second word.
    for (const QString& call : rig.usb->calls(id)) {
        QStringList words = call.split(QLatin1Char(' '));
        words.removeAt(1);
        done << words.join(QLatin1Char(' '));
    }
    QCOMPARE(done, sent.isEmpty() ? QStringList() : QStringList{sent});
    // Only an IN control request answers; bytes the device did not send are zero.
    if (sent.startsWith(QLatin1String("a1")))
        QCOMPARE(response, QByteArray::fromHex("0a0b") + QByteArray(1021, '\0'));
    else if (sent.startsWith(QLatin1String("c0")))
        QCOMPARE(response, QByteArray(4, '\0'));
    else
        QCOMPARE(response, QByteArray("untouched"));

    // The device gone and its handle closed: the handle is refused, nothing is sent.
    if (!error.isEmpty())
        return;
    // The handle is fetched while the device is still there and kept past its closing. Rows with a
    // bad macro have returned by now, since they would fail for the macro in any case.
    void* handle = connection->DataSourceHandle();
    rig.usb->unplug(id);
    QTRY_VERIFY(!connection->TransportConnected());
    QVERIFY(rig.pass());
    QCOMPARE(ErrorOf([&] { USBDataSource::SendLegacyMacroSynchronous(handle, macro, response); }),
             QStringLiteral("Device no longer valid"));
}

void TestUsbTransport::textMacros()
{
    FakeUsbBackend usb;
    // No Rig here: the host is installed directly and no transport is started, so the records hold
    // what the macro sends and nothing from a reader or a pass. The host is a local object and is
    // taken out again at the end, before it goes.
    UsbBackend::setInstance(&usb);
    const int id = usb.plug(Screen(kMain, 0x10));
    libusb_device** list = nullptr;
    QCOMPARE(usb.getDeviceList(&list), ssize_t(1));
    libusb_device_handle* handle = nullptr;
    QCOMPARE(usb.open(list[0], &handle), 0);
    // The list can go at once, because an open handle holds its own reference to the device.
    usb.freeDeviceList(list, 1);
    // The control requests of the macro in order. Direction and recipient fall back to out and
    // device, and the length of the first comes from its three data bytes. The endpoint line is an
    // interrupt transfer and is looked for among the calls.
    const QStringList macro{"21 09 0302 0000 0003 aabbcc", "c0 01 0001 0000 0002", "00 01 0000 0000 0000"};

    // One transfer a line; the comment line sends nothing, the bad word is logged and its line
    // still sends.
    VORN_libusb::DoUSBMacro(handle, theMacroControllerA, QStringLiteral("test"));
    QCOMPARE(Texts(usb.controlTransfers(id)), macro);
    QVERIFY(usb.calls(id).contains(QStringLiteral("interrupt %1 02 0102").arg(id)));
    // Exactly one line: "oops" is reported, while request=01 in the same line still goes out as
    // the third request.
    QCOMPARE(logged(QStringLiteral("Syntax error: ")), 1);

    // "once": held back for its controller, not for another one, and not after the minute.
    usb.clearRecords();
    VORN_libusb::DoUSBMacro(handle, theMacroControllerA, QStringLiteral("test"));
    QVERIFY(usb.controlTransfers(id).isEmpty());
    // The other controller has not run the macro yet, so it sends in spite of the hold-back on the
    // first.
    VORN_libusb::DoUSBMacro(handle, theMacroControllerB, QStringLiteral("test"));
    QCOMPARE(Texts(usb.controlTransfers(id)), macro);
    usb.clearRecords();
    const int spacing = VORN_libusb::OnceSpacingMs();
    // Shortens the spacing to 100 ms, so that a wait of 150 ms is enough to pass it. The old value
    // is put back because the setting is static and outlives this test.
    VORN_libusb::SetOnceSpacingMs(100);
    QTest::qWait(150);
    VORN_libusb::DoUSBMacro(handle, theMacroControllerA, QStringLiteral("test"));
    VORN_libusb::SetOnceSpacingMs(spacing);
    QCOMPARE(Texts(usb.controlTransfers(id)), macro);

    // A controller without the macro sends nothing.
    usb.clearRecords();
    VORN_libusb::DoUSBMacro(handle, theMacroControllerA, QStringLiteral("after_start_interrupts"));
    QVERIFY(usb.controlTransfers(id).isEmpty());
    usb.close(handle);
    UsbBackend::setInstance(nullptr);
}

void TestUsbTransport::selectionRuleSwitchesDescriptor()
{
    Rig rig;
    const int id = rig.usb->plug(Screen(kRule, 1));
    QVERIFY(rig.start());
    QVERIFY(rig.connection(Key(kRule, 1)));
    const QString selected = QStringLiteral("select value from vorn_setting where name = 'hid.report_descriptor.selected'"
                                            " and id_vorn_controller in (select id_vorn_controller from vorn_setting"
                                            " where name = 'controller_matching' and value = '1a30;1')");
    // The starting point has to be a, or the change to b below would prove nothing.
    QCOMPARE(scalar(selected, QStringLiteral("value")), QStringLiteral("a"));

    // The first packet is 18 bytes long: descriptor b.
    rig.usb->sendPacket(id, 0x81, QByteArray(18, '\0'));
    QTRY_COMPARE(scalar(selected, QStringLiteral("value")), QStringLiteral("b"));
    // The descriptor kept in memory must change along with the stored setting. A packet read with
    // the old descriptor would be taken apart by the wrong layout.
    QTRY_COMPARE(USBDataSource::GetHidReportDescriptors().at({Key(kRule, 1), 0}).second, hidfixtures::SingleTouch().descriptor);

    // Applied once: later packets leave the choice alone.
    execute(QStringLiteral("update vorn_setting set value = 'a' where name = 'hid.report_descriptor.selected'"));
    // The setting was put back to a by hand. A rule applied to every packet would turn it to b
    // again.
    rig.usb->sendPacket(id, 0x81, QByteArray(18, '\0'));
    QTest::qWait(50);
    QCOMPARE(scalar(selected, QStringLiteral("value")), QStringLiteral("a"));
}

void TestUsbTransport::claims()
{
    // At start every supported device is reset, and only those.
    {
        // The claim at start is switched on before the rig starts and off again right after, so
        // the blocks below and later tests start without it.
        usbtest::SetGlobal(QStringLiteral("disable_initial_claim_device"), QStringLiteral("0"));
        Rig rig;
        const int supported = rig.usb->plug(Screen(kMain, 0x10, 1, {1}));
        // No controller lists this vendor, so the device must be left without a reset.
        const int other = rig.usb->plug(Screen(0xdead, 1, 1, {2}));
        QVERIFY(rig.start());
        usbtest::SetGlobal(QStringLiteral("disable_initial_claim_device"), QStringLiteral("1"));
        QVERIFY(rig.usb->calls(supported).contains(QStringLiteral("reset %1").arg(supported)));
        QVERIFY(!rig.usb->calls(other).contains(QStringLiteral("reset %1").arg(other)));
    }
    // A device that does not open is reset, and the requested pass opens it.
    {
        Rig rig;
        const int id = rig.usb->plug(Screen(kMain, 0x10));
        rig.usb->failNext(QStringLiteral("open"), LIBUSB_ERROR_ACCESS);
        QVERIFY(rig.start());
        QVERIFY(rig.connection(Key(kMain, 0x10)));
        // The first open is the one that fails. The second belongs to the claim, which detaches
        // the driver, resets the device and closes it again. Only these five calls are compared,
        // as the pass that follows adds its own.
        QCOMPARE(rig.usb->calls(id).mid(0, 5), (QStringList{"open 1", "open 1", "detach 1 0", "reset 1", "close 1"}));
        QVERIFY(logged(QStringLiteral("USB error: (open) Access denied")));
    }
    // One that only the system sees is claimed as well.
    {
        Rig rig;
        FakeUsbBackend::Device hidden = Screen(kMain, 0x11);
        // The device appears in the system's list but not in the one from libusb, so there is
        // nothing to open and the claim has to go by its ids.
        hidden.systemOnly = true;
        rig.usb->plug(hidden);
        QVERIFY(rig.start());
        QVERIFY(logged(QStringLiteral("sysfs lists a device not reported by libusb VID:0x1a2b PID:0x11")));
        // This line writes the ids in decimal: 6699 is 0x1a2b and 17 is 0x11.
        QVERIFY(logged(QStringLiteral("OSSpecificClaimDevice vid: 6699 pid: 17")));
        // Each pass replaces the list, neither adding to it nor showing it empty meanwhile: the
        // claim asks for pass after pass, and a reader sees the device all along.
        const std::vector<QString> hiddenOnly{"VID:0x1a2b PID:0x11"};
        QTRY_COMPARE(VORN_libusb::ConnectedUSBDevices(), hiddenOnly);
        // The host counts the device lists handed back, which serves here as a count of passes.
        const int lists = rig.usb->listsFreed();
        const QDeadlineTimer deadline(5000);
        int wrong = 0;
        // Reads the list as fast as it can while six more passes replace it on the other thread.
        // Any reading that is empty or holds the device twice adds to the count. The deadline ends
        // the loop if the passes stop coming.
        while (rig.usb->listsFreed() < lists + 6 && !deadline.hasExpired())
            wrong += VORN_libusb::ConnectedUSBDevices() != hiddenOnly;
        QVERIFY(rig.usb->listsFreed() >= lists + 6);
        QCOMPARE(wrong, 0);
    }
}

void TestUsbTransport::shortDescriptors_data()
{
    QTest::addColumn<QByteArray>("configuration");
    QTest::addColumn<int>("classDescriptorLength");
    QTest::addColumn<QString>("error");
    // The configuration and interface descriptors take 18 bytes, so 20 bytes leave two of the HID
    // descriptor. The length field in byte 2 is set to 20 as well; the descriptor is then complete
    // by its own account, and the cut shows only when its parts are read.
    QByteArray cut = FakeUsbBackend::ConfigurationDescriptor(Screen(kMain, 0x10)).left(20);
    cut[2] = char(20);
    QTest::newRow("cut inside the HID descriptor") << cut << 9 << "configuration descriptor cuts its HID descriptor short";
    // Four bytes, where a configuration descriptor header has nine.
    QTest::newRow("shorter than a header") << QByteArray::fromHex("09020400") << 9 << "configuration descriptor too short";
    QTest::newRow("a 5-byte HID descriptor") << QByteArray() << 5 << "HID class descriptor of interface 0 has 5 bytes";
}

void TestUsbTransport::shortDescriptors()
{
    QFETCH(QByteArray, configuration);
    QFETCH(int, classDescriptorLength);
    QFETCH(QString, error);
    Rig rig;
    FakeUsbBackend::Device device = Screen(kMain, 0x10);
    device.configuration = configuration;
    device.interfaces[0].classDescriptorLength = classDescriptorLength;
    const int id = rig.usb->plug(device);
    QVERIFY(rig.start());
    // A second pass meets the same device again and must refuse it as the first did.
    QVERIFY(rig.pass());
    QVERIFY(logged(error));
    // A refused device leaves neither a connection nor a transfer behind.
    QCOMPARE(Connection::Registered(Key(kMain, 0x10)), nullptr);
    QCOMPARE(rig.usb->inFlight(id), 0);
}

void TestUsbTransport::failedPassLeavesTheThreadRunning()
{
    Rig rig;
    // Started with no device plugged and the table in place, so that the failure hits the
    // requested pass and not the start.
    QVERIFY(rig.start());
    rig.usb->plug(Screen(kMain, 0x10));
    execute(QStringLiteral("alter table vorn_setting rename to vorn_setting_away"));
    // The result is kept and checked only after the table has its name back. A check that returned
    // in between would leave the later tests without settings.
    const bool passed = rig.pass();
    execute(QStringLiteral("alter table vorn_setting_away rename to vorn_setting"));
    QVERIFY(passed);
    QVERIFY(logged(QStringLiteral("USB error: (enumerating a device) ")));
    // The device that failed is not given up: the next pass sets it up.
    QVERIFY(rig.pass());
    QVERIFY(rig.connection(Key(kMain, 0x10)));

    // A failure outside any one device ends the pass, logged, and the thread goes on with the
    // next one.
    rig.usb->failNext(QStringLiteral("systemDevices"), LIBUSB_ERROR_OTHER);
    // The pass counts as done even though it failed inside, which is how the test sees that the
    // thread is still answering.
    QVERIFY(rig.pass());
    QVERIFY(logged(QStringLiteral("Handling exception in VORN_libusb::EventThread::run(): the system's device list cannot be read")));
    rig.usb->plug(Screen(kMain, 0x12, 1, {3}));
    QVERIFY(rig.pass());
    QVERIFY(rig.connection(Key(kMain, 0x12, 1, QStringLiteral("0003"))));
}

void TestUsbTransport::withoutUsb()
{
    Rig rig;
    rig.usb->plug(Screen(kMain, 0x10));
    rig.usb->failNext(QStringLiteral("init"), LIBUSB_ERROR_OTHER);
    // The transport is built directly instead of through rig.start(). With init failing there is
    // no USB, yet the constructor must not throw.
    rig.transport = std::make_unique<VORN_libusb>(std::make_unique<DataSourceOutput>());
    QTest::qWait(100);
    // No device list was fetched and no device touched, so no pass got as far as the host.
    QCOMPARE(rig.usb->listsFreed(), 0);
    QVERIFY(rig.usb->calls().isEmpty());
    QCOMPARE(logged(QStringLiteral("USB error: (libusb_init) Other error; no USB devices will be found")), 1);
    QVERIFY(!rig.transport->IsEnumStalled());
    QByteArray data;
    QCOMPARE(ErrorOf([&] { USBDataSource::HIDGetFeature(nullptr, 0, data, 2); }), QStringLiteral("Not connected"));
    // Ending must work as well when there was no USB to begin with.
    rig.transport->Terminate();
}

void TestUsbTransport::terminateEndsAStalledPass()
{
    Rig rig;
    QVERIFY(rig.start());
    const int stallMs = VORN_libusb::EnumStallMs();
    // A pass counts as stalled after 50 ms instead of the normal time. The old limit is put back
    // as soon as the stall has been seen.
    VORN_libusb::SetEnumStallMs(50);
    const QString marker = PathMapper::map(QString::fromLatin1(VORN_libusb::kStallMarker));
    // The marker has to exist before the pass is triggered: a pass that finds it removes it and
    // goes to sleep. The file disappearing therefore tells that the sleep is about to begin.
    QVERIFY(TestFramework::writeFile(marker, QByteArray()));
    VORN_libusb::TriggerEnumeration(0);
    QTRY_VERIFY(!QFile::exists(marker));
    QTRY_VERIFY(rig.transport->IsEnumStalled());
    VORN_libusb::SetEnumStallMs(stallMs);

    // The pass sleeps for ten minutes; Terminate wakes it and waits for the thread.
    QElapsedTimer timer;
    timer.start();
    rig.transport->Terminate();
    // Three seconds is far below the ten minutes of the sleep, so a Terminate that merely waited
    // it out would fail here.
    QVERIFY(timer.elapsed() < 3000);
    QVERIFY(!rig.transport->IsEnumStalled());
    // After Terminate a trigger must have no effect: the number of lists stays the same, and the
    // device plugged now is not touched.
    const int lists = rig.usb->listsFreed();
    rig.usb->plug(Screen(kMain, 0x10));
    VORN_libusb::TriggerEnumeration(0);
    QTest::qWait(100);
    QCOMPARE(rig.usb->listsFreed(), lists);
    QVERIFY(rig.usb->calls().isEmpty());
}

QTEST_MAIN(TestUsbTransport)
#include "tst_usbtransport.moc"
