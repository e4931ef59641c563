// The texts that name USB devices: the supported-device table of controller_matching, match
// keys, locations and bind keys; and the system's list of its USB devices.

#include "testframework.h"

#include "vorn/usb/libusbbackend.h"
#include "vorn/usb/usbkeys.h"

#include <QtTest>

using Keys = std::map<QString, QString>;

// Every case calls the text functions directly, so no transport runs and no device is opened. The
// expected texts are written out in full on purpose: match keys, locations and bind keys are
// compared as whole strings, so a change of case, padding or separator shows up here first.
class TestUsbKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestFramework::init(QStringLiteral("vorn")); }

    void controllerMatching_data();
    void controllerMatching();
    void laterRowsWin();
    void matchKeysAndLocations();
    void bindKeys_data();
    void bindKeys();
    void numberLists();
    void systemDeviceList();
};

void TestUsbKeys::controllerMatching_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<QStringList>("keys");
    // Both ends of a range belong to it, and the numbers are hex: 10-12 gives 10, 11 and 12.
    QTest::newRow("a range of products") << "1a2b;10-12" << true << QStringList{"1a2b:10", "1a2b:11", "1a2b:12"};
    QTest::newRow("qualifier 0 is none") << "1a2b;10;0" << true << QStringList{"1a2b:10"};
    QTest::newRow("a qualifier") << "1a2b;10;BCDDEVICEHI" << true << QStringList{"1a2b:10:BCDDEVICEHI"};
    // The same 0 that is dropped as a last part becomes the qualifier text once a fourth part
    // follows. The fourth part itself does not reach the key.
    QTest::newRow("0 before a fourth part") << "1a2b;10;0;x" << true << QStringList{"1a2b:10:0"};
    // Ids are normalised to lower case without leading zeros, the form MatchKey produces: 0A2B
    // becomes a2b.
    QTest::newRow("vendor lists") << "0A2B,a2c;1" << true << QStringList{"a2b:1", "a2c:1"};
    QTest::newRow("a range backwards") << "1a2b;12-10" << true << QStringList{};
    // Text that is no number counts as 0 and still makes a key, so such a row is well formed.
    QTest::newRow("not a number") << "1a2b;zz" << true << QStringList{"1a2b:0"};
    // Of these rows, only the one without a product part is reported as malformed.
    QTest::newRow("no products") << "1a2b" << false << QStringList{};
    // Every id there is, twice over: refused rather than expanded.
    QTest::newRow("everything") << "0-ffff;0-ffff" << true << QStringList{};
}

void TestUsbKeys::controllerMatching()
{
    QFETCH(QString, value);
    QFETCH(bool, wellFormed);
    QFETCH(QStringList, keys);
    UsbKeys::Table table;
    QCOMPARE(UsbKeys::AddControllerMatching(table, value, QStringLiteral("7")), wellFormed);
    QStringList found;
    // The map hands out its keys in sorted order, so the expected lists in the data rows must be
    // sorted too.
    for (const auto& [key, controller] : table.matchKeys) {
        found << key;
        QCOMPARE(controller, QStringLiteral("7"));
    }
    QCOMPARE(found, keys);
    // The set of vendor and product pairs is filled along with the keys, one pair for each key in
    // these rows.
    QCOMPARE(table.supported.size(), size_t(keys.size()));
    if (value == QLatin1String("1a2b;10-12"))
        QVERIFY(table.supported.count({0x1a2b, 0x11}));
}

void TestUsbKeys::laterRowsWin()
{
    UsbKeys::Table table;
    UsbKeys::AddControllerMatching(table, QStringLiteral("1a2b;10-11"), QStringLiteral("1"));
    // Product 11 is in both rows and goes to controller 2, while 10 keeps controller 1. The order
    // of the calls therefore decides who gets an overlapping product.
    UsbKeys::AddControllerMatching(table, QStringLiteral("1a2b;11"), QStringLiteral("2"));
    QCOMPARE(table.matchKeys, (Keys{{"1a2b:10", "1"}, {"1a2b:11", "2"}}));
}

void TestUsbKeys::matchKeysAndLocations()
{
    QCOMPARE(UsbKeys::MatchKey(0x0A2B, 0x0010), QStringLiteral("a2b:10"));
    // The qualifier comes from bcdDevice: 0x8100 counts as high and 0x0100 as low.
    QCOMPARE(UsbKeys::QualifiedMatchKey(0x1a2b, 0x10, 0x8100), QStringLiteral("1a2b:10:BCDDEVICEHI"));
    QCOMPARE(UsbKeys::QualifiedMatchKey(0x1a2b, 0x10, 0x0100), QStringLiteral("1a2b:10:BCDDEVICELO"));
    // Bus and ports are four hex digits each, with the ports in the order given. Without ports the
    // text stops after "port:".
    QCOMPARE(UsbKeys::Location(0x14, {2, 1}), QStringLiteral("bus:0014-port:0002-0001"));
    QCOMPARE(UsbKeys::Location(1, {}), QStringLiteral("bus:0001-port:"));
}

void TestUsbKeys::bindKeys_data()
{
    // The bind mode is a set of bits: 1 adds the ids, 2 the serial number, 4 the location, 0x8000
    // bcdDevice and 0x4000 the ordinal. Mode 5 is thus ids and location.
    QTest::addColumn<int>("bindmode");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("prefix");
    // Every key ends in the "." after its location part, also when that part is empty.
    QTest::newRow("0") << 0 << "S1" << "..." << "..";
    QTest::newRow("ids") << 1 << "S1" << "a2b:10..." << "a2b:10..";
    QTest::newRow("serial") << 3 << "S1" << "a2b:10.S1.." << "a2b:10.S1.";
    QTest::newRow("serial missing") << 3 << "" << "a2b:10..." << "a2b:10..";
    QTest::newRow("location") << 5 << "S1" << "a2b:10..bus:0014-port:0002." << "a2b:10..";
    // With both bits set the serial number wins and the location stays out; the next row shows the
    // location standing in when the serial number is empty.
    QTest::newRow("serial over location") << 7 << "S1" << "a2b:10.S1.." << "a2b:10.S1.";
    QTest::newRow("location without serial") << 7 << "" << "a2b:10..bus:0014-port:0002." << "a2b:10..";
    // bcdDevice adds a part of its own after the serial number, and this part belongs to the
    // prefix. An ordinal stays out of the prefix, as a location does.
    QTest::newRow("bcdDevice") << 0x8001 << "" << "a2b:10..0102.." << "a2b:10..0102.";
    QTest::newRow("ordinal") << 0x4001 << "" << "a2b:10...0001." << "a2b:10..";
}

void TestUsbKeys::bindKeys()
{
    QFETCH(int, bindmode);
    QFETCH(QString, serial);
    QFETCH(QString, key);
    QFETCH(QString, prefix);
    const UsbKeys::BindKey bind =
        UsbKeys::MakeBindKey(bindmode, 0x0A2B, 0x0010, serial, 0x0102, QStringLiteral("bus:0014-port:0002"), 1);
    QCOMPARE(bind.key, key);
    QCOMPARE(bind.prefix, prefix);
}

void TestUsbKeys::numberLists()
{
    // Entries are read as hex and compared as numbers, so "0A" matches 10, and a space before the
    // digits does no harm.
    QVERIFY(UsbKeys::InList(10, {"0A"}));
    QVERIFY(UsbKeys::InList(1, {"0", " 1"}));
    QVERIFY(!UsbKeys::InList(1, {}));
    // An empty setting is one empty entry: interface 0.
    QVERIFY(UsbKeys::InList(0, QString().split(QLatin1Char(','))));
    QVERIFY(!UsbKeys::InList(2, {"0", "1"}));
}

void TestUsbKeys::systemDeviceList()
{
    // A root hub, a device on its first port and that device's interface, as sysfs lists them.
    const QString folder = TestFramework::root() + QStringLiteral("/sys-usb");
    for (const auto& [entry, attributes] : std::vector<std::pair<QString, QStringList>>{
             {"usb1", {"idVendor=1d6b", "idProduct=0002", "busnum=1", "devnum=1"}},
             {"1-1", {"idVendor=0eef", "idProduct=7224", "busnum=1", "devnum=4"}},
             {"1-1:1.0", {"bInterfaceClass=03"}}}) {
        for (const QString& attribute : attributes) {
            const QStringList parts = attribute.split(QLatin1Char('='));
            QVERIFY(TestFramework::writeFile(folder + QLatin1Char('/') + entry + QLatin1Char('/') + parts.at(0),
                                             parts.at(1).toLatin1() + "\n"));
        }
    }
    const QList<SystemUsbDevice> devices = LibusbBackend::ReadSysfsDevices(folder);
    QCOMPARE(devices.size(), 2);
    // The device comes before the hub although it was written second: "1-1" sorts before "usb1".
    // The interface folder has no idVendor and adds no entry.
    QCOMPARE(devices.at(0).vendorId, 0x0eef);
    QCOMPARE(devices.at(0).productId, 0x7224);
    QCOMPARE(devices.at(0).deviceAddress, 4);
    QCOMPARE(devices.at(1).vendorId, 0x1d6b);
    QCOMPARE(devices.at(1).busNumber, 1);
    // A folder that does not exist gives an empty list, not an error.
    QVERIFY(LibusbBackend::ReadSysfsDevices(folder + QStringLiteral("/none")).isEmpty());
}

QTEST_MAIN(TestUsbKeys)
#include "tst_usbkeys.moc"
