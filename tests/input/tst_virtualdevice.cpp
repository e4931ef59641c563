// Virtual devices: the descriptor file "virtual.hid", their registration from the database, and
// packets posted to the data source for them, decoded by that descriptor (or by masks and
// shifts for a legacy type) into the contact reports their connection receives.

#include "hidreports.h"
#include "inputtest.h"

#include "vorn/connection.h"
#include "vorn/datasource.h"
#include "vorn/settings.h"
#include "vorn/usb/usbdatasource.h"
#include "vorn/virtualdevice.h"

#include "evk/evkcommon/evkerror.h"

#include <QtTest>

using hidfixtures::ContactLayout;
using hidfixtures::Device;
using hidreports::InputReport;
using hidreports::Touch;
using inputtest::scalar;

namespace {
// One descriptor with a parallel screen (report 1), a hybrid screen (report 4) and a pen (6).
QByteArray Combined()
{
    return hidfixtures::ParallelTen().descriptor + hidfixtures::HybridTwoOfFive().descriptor
           + hidfixtures::Pen().descriptor;
}

// The contact reports one connection receives: "stylus:x,y:status" each.
class Receiver : public QObject
{
public:
    explicit Receiver(Connection* connection)
    {
        connect(connection, &Connection::sigTouchReport, this, [this](const DataEvent& event) {
            reports << QStringLiteral("%1:%2,%3:%4").arg(event.stylus).arg(event.rawX).arg(event.rawY).arg(event.contactStatus);
            digitiserTypes << event.digitiserType;
        });
    }
    QStringList take()
    {
        const QStringList taken = reports;
        reports.clear();
        return taken;
    }
    QStringList reports;
    QList<int> digitiserTypes;
};

void Post(const Connection* device, const QByteArray& packet)
{
    QCoreApplication::postEvent(DataSource::theInstance,
                                new DataEvent(device->ControllerId(), device->BindKey(), QStringLiteral("api"),
                                              packet.constData(), packet.size(), 0, 0x81));
}

void Deliver()
{
    QCoreApplication::sendPostedEvents(DataSource::theInstance, DataEvent::kType);
}

QString AddRow(const QString& controller, const QString& key)
{
    execute(QStringLiteral("insert into vorn_connection (id_vorn_controller, connection_key) values (%1, '%2')").arg(controller, key));
    return scalar(QStringLiteral("select max(id) as id from vorn_connection"), QStringLiteral("id"));
}
}

class TestVirtualDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void descriptorFile_data();
    void descriptorFile();
    void registration();
    void parallelReportsWithLifts();
    void serialPenReports();
    void hybridReportsSplitOverTwoPackets();
    void legacyPackets();
    void deviceRequestsAnswerNotConnected();

private:
    Connection* theParallel = nullptr;
    Connection* theHybrid = nullptr;
    Connection* theLegacy = nullptr;
    QString theOwnRow, theKeyless, theLegacyController;
};

void TestVirtualDevice::initTestCase()
{
    inputtest::initDatabase();
    QVERIFY(TestFramework::writeFile(VirtualDevice::DescriptorPath(), hidreports::DescriptorText(Combined())));
    QCOMPARE(HIDParser2(0, Combined()).SuppportedReports(), (QList<int>{1, 4, 6}));

    // Virtual by the controller's setting (type 2), by a device's own setting (a device of
    // type 1), and a legacy type of the test's own.
    AddRow(QStringLiteral("2"), QStringLiteral("virtual.parallel"));
    theKeyless = AddRow(QStringLiteral("2"), QString());
    theOwnRow = AddRow(QStringLiteral("1"), QStringLiteral("virtual.own"));
    execute(QStringLiteral("insert into vorn_setting (name, value, id_vorn_connection) values ('virtual_device', '1', %1)").arg(theOwnRow));
    theLegacyController = inputtest::newControllerId();
    inputtest::setControllerSettings(theLegacyController,
                                     {"virtual_device=1", "hid.is_hid=0", "legacy.packet_length=3", "legacy.1mask=80",
                                      "legacy.xshift=FF 18", "legacy.yshift=FF FF 18", "legacy.tipshift=18", "legacy.tipmask=40"});
    AddRow(theLegacyController, QStringLiteral("virtual.legacy"));
    AddRow(QStringLiteral("1"), QStringLiteral("not.virtual."));

    DataSource::Factory();
    QTRY_VERIFY(Connection::RegisteredCount() >= 4);
    theParallel = Connection::Registered(QStringLiteral("virtual.parallel"));
    theHybrid = Connection::Registered(QStringLiteral("virtual.own"));
    theLegacy = Connection::Registered(QStringLiteral("virtual.legacy"));
}

// The daemon destroys its connections at its end; so does this test, for LeakSanitizer.
void TestVirtualDevice::cleanupTestCase()
{
    Connection::DeleteAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestVirtualDevice::descriptorFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one interface") << QByteArray("** Interface 0\n\n0x05 0x0D 0x09 0x04\n\n") << QByteArray::fromHex("050D0904");
    QTest::newRow("two interfaces") << QByteArray("** Interface 0\r\n0x05 0x0D\r\n** Interface 1\r\n0x09 0x04\r\n")
                                    << QByteArray::fromHex("050D0904");
    QTest::newRow("a dumped descriptor") << hidreports::DescriptorText(Combined()) << Combined();
    // Interface 4 is no header: its text spoils the alignment of the bytes after it.
    QTest::newRow("interface 4") << QByteArray("** Interface 0\n0x05\n** Interface 4\n0x0D\n")
                                 << QByteArray::fromHex("050000FAE40D");
    QTest::newRow("up to a NUL byte") << QByteArray("** Interface 0\n0x05 0x0D\0 0x09", 29) << QByteArray::fromHex("050D");
    QTest::newRow("no header") << QByteArray("0x05 0x0D\n") << QByteArray();
    QTest::newRow("a header after a NUL") << QByteArray("\0** Interface 0\n0x05", 20) << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("too large") << QByteArray("** Interface 0\n") + QByteArray(VirtualDevice::kMaxFileSize, ' ') + "0x05"
                               << QByteArray();
}

void TestVirtualDevice::descriptorFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    const QString path = TestFramework::root() + QStringLiteral("/descriptor.txt");
    QVERIFY(TestFramework::writeFile(path, text));
    QCOMPARE(VirtualDevice::ReadDescriptorFile(path), bytes);
    QCOMPARE(VirtualDevice::ReadDescriptorFile(TestFramework::root() + QStringLiteral("/missing.hid")), QByteArray());
}

void TestVirtualDevice::registration()
{
    // A keyless row registers as "virtual." and its handle; the non-virtual device is left out.
    QVERIFY(Connection::Registered(QStringLiteral("virtual.") + theKeyless));
    QCOMPARE(Connection::Registered(QStringLiteral("not.virtual.")), nullptr);
    QCOMPARE(theHybrid->ConnectionId(), theOwnRow);
    for (const Connection* device : {theParallel, theHybrid, theLegacy}) {
        QVERIFY(device->TransportConnected());
        QVERIFY(device->IsVirtual());
        const HidDescriptorStore::Map store = USBDataSource::GetHidReportDescriptors();
        QCOMPARE(store.at({device->BindKey(), 0}).second, Combined());
    }

    // Registering again finds the same connections; a device matched by both its own and its
    // controller's setting (listed twice) is still one connection.
    execute(QStringLiteral("insert into vorn_setting (name, value, id_vorn_connection) values ('virtual_device', '1', %1)")
                .arg(theParallel->ConnectionId()));
    const size_t registered = Connection::RegisteredCount();
    Connection* parallel = theParallel;
    DataSource::StartTestTimer();
    QTest::qWait(20);
    QCOMPARE(Connection::RegisteredCount(), registered);
    QCOMPARE(Connection::Registered(QStringLiteral("virtual.parallel")), parallel);
}

void TestVirtualDevice::parallelReportsWithLifts()
{
    const ContactLayout layout = hidfixtures::ParallelTen().reports.first();
    Receiver receiver(theParallel);
    Post(theParallel, InputReport(layout, {{1, 100, 101}, {2, 200, 201}, {3, 300, 301}}));
    Post(theParallel, InputReport(layout, {{1, 110, 111}, {3, 310, 311}}));
    Deliver();
    QCOMPARE(receiver.take(), (QStringList{"1:100,101:1", "2:200,201:1", "3:300,301:1", "1:110,111:1", "3:310,311:1",
                                           "2:200,201:0"}));
    // Every contact leaving at once: each lifted where it was.
    Post(theParallel, InputReport(layout, {}, 0));
    Deliver();
    QCOMPARE(receiver.take(), (QStringList{"1:110,111:0", "3:310,311:0"}));
}

void TestVirtualDevice::serialPenReports()
{
    const Device pen = hidfixtures::Pen();
    const ContactLayout layout = pen.reports.first();
    const int inRange = HIDParser2(0, pen.descriptor).metrics.value(layout.reportId).inRangePos;
    Receiver receiver(theParallel);
    Post(theParallel, InputReport(layout, {{0, 1000, 2000}}, -1, inRange));
    Post(theParallel, InputReport(layout, {{0, 1001, 2001, false}}, -1, inRange));
    Deliver();
    QCOMPARE(receiver.take(), (QStringList{"0:1000,2000:9", "0:1001,2001:8"}));
    QCOMPARE(receiver.digitiserTypes, (QList<int>{2, 2}));
}

// A device that reports two contacts a report, with its reports split over two packets each.
void TestVirtualDevice::hybridReportsSplitOverTwoPackets()
{
    const Device device = hidfixtures::HybridTwoOfFive();
    const ContactLayout layout = device.reports.first();
    const int inRange = HIDParser2(0, device.descriptor).metrics.value(layout.reportId).inRangePos;
    auto send = [&](const QList<Touch>& touches, int count) {
        for (const QByteArray& packet : hidreports::Split(InputReport(layout, touches, count, inRange), 8))
            Post(theHybrid, packet);
    };
    Receiver receiver(theHybrid);
    send({{1, 10, 11}, {2, 20, 21}}, 3);
    Deliver();
    QCOMPARE(receiver.take(), (QStringList{"1:10,11:9", "2:20,21:9"}));
    send({{3, 30, 31}}, 0);
    Deliver();
    QCOMPARE(receiver.take(), QStringList{"3:30,31:9"});
    // The next frame holds contacts 1 and 3: contact 2 is lifted when it is complete.
    send({{1, 12, 13}, {3, 32, 33}}, 2);
    Deliver();
    QCOMPARE(receiver.take(), (QStringList{"1:12,13:9", "3:32,33:9", "2:20,21:0"}));
}

void TestVirtualDevice::legacyPackets()
{
    Receiver receiver(theLegacy);
    // Three-byte packets (sync and tip in byte 0, x, y), one and a half of them per packet.
    const QByteArray stream = QByteArray::fromHex("C00A14" "800B15" "C00C16");
    Post(theLegacy, stream.left(4));
    Post(theLegacy, stream.mid(4));
    Deliver();
    QCOMPARE(receiver.take(), (QStringList{"0:10,20:1", "0:11,21:0", "0:12,22:1"}));
}

void TestVirtualDevice::deviceRequestsAnswerNotConnected()
{
    QByteArray data(1, char(2)), response;
    for (const auto& request : std::vector<std::function<void()>>{
             [&] { USBDataSource::HIDGetFeature(nullptr, 0, data, 8); },
             [&] { USBDataSource::HIDSetFeature(nullptr, 0, data, 8); },
             [&] { USBDataSource::SendLegacyMacroSynchronous(nullptr, QStringLiteral("[USB type=ep1]55[END]"), response); }}) {
        try {
            request();
            QFAIL("no error");
        } catch (const EVKError& error) {
            QCOMPARE(QString(error), QStringLiteral("Not connected"));
        }
    }
    USBDataSource::SendMacroSynchronous(nullptr, QStringLiteral("after_start_interrupts"), response);
    QVERIFY(response.isEmpty());
    QCOMPARE(data, QByteArray(1, char(2)));
}

QTEST_GUILESS_MAIN(TestVirtualDevice)
#include "tst_virtualdevice.moc"
