// The report layouts, queries, macros and text form of the descriptor parser.

#include "hidfixtures.h"
#include "hidlayoutcheck.h"
#include "vorn/hid/hidparser2.h"

#include <QtTest>

using hidfixtures::BytesFromHex;
using hidfixtures::Device;

class TestHidParser2 : public QObject
{
    Q_OBJECT

private slots:
    void handWrittenLayouts_data();
    void handWrittenLayouts();
    void singleFingerRecords();
    void penSwitchesAndPressure();
    void contactKinds_data();
    void contactKinds();
    void reportIdInsideContactMovesStart();
    void paddingMeasuresNothing();
    void featureUsageEndsWithItsApplication_data();
    void featureUsageEndsWithItsApplication();
    void deviceSettings_data();
    void deviceSettings();
    void textForm_data();
    void textForm();
    void emptyDescriptor();
    void copyCarriesResults();
};

void TestHidParser2::handWrittenLayouts_data()
{
    QTest::addColumn<Device>("device");
    for (const Device &device : hidfixtures::HandWrittenDevices())
        QTest::newRow(qPrintable(device.name)) << device;
}

void TestHidParser2::handWrittenLayouts()
{
    QFETCH(Device, device);
    QVERIFY(!device.descriptor.isEmpty());
    const HIDParser2 parser(0, device.descriptor);
    QVERIFY2(!parser.IsRejected(), qPrintable(parser.Error()));
    QVERIFY(parser.HasSupportedReports());
    const QStringList mismatches = hidfixtures::LayoutMismatches(parser, device);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));
}

// Every field of both records of the single-finger screen, its queries and its macros.
void TestHidParser2::singleFingerRecords()
{
    const HIDParser2 parser(0, hidfixtures::SingleFinger().descriptor);
    QCOMPARE(parser.metrics.keys(), QList<int>({1, 2}));

    const HIDParser2::hidmetrics input = parser.metrics.value(1);
    QCOMPARE(input.reportId, 1);
    QCOMPARE(input.reportKind, QStringLiteral("input"));
    QCOMPARE(input.collectionPage, quint8(0x0D));
    QCOMPARE(input.collectionUsage, quint8(0x04));
    QCOMPARE(input.maxX, 4095);
    QCOMPARE(input.maxY, 4095);
    QCOMPARE(input.zStart, -1);
    QCOMPARE(input.zBits, -1);
    QCOMPARE(input.maxZ, -1);
    QCOMPARE(input.barrelSwitchPos, -1);
    QCOMPARE(input.eraserSwitchPos, -1);
    QCOMPARE(input.invertSwitchPos, -1);
    QCOMPARE(input.inRangePos, -1);
    QCOMPARE(input.hasMaxContacts, quint8(0));
    QCOMPARE(input.deviceModePosition, -1);
    QCOMPARE(input.deviceIdentifierPosition, -1);
    QCOMPARE(input.maxContactsLength, 0);
    QCOMPARE(input.deviceSettingsLength, 0);

    const HIDParser2::hidmetrics feature = parser.metrics.value(2);
    QCOMPARE(feature.reportKind, QStringLiteral("maxcontacts"));
    QCOMPARE(feature.hasMaxContacts, quint8(1));
    QCOMPARE(feature.maxContactsLength, 2);
    QCOMPARE(feature.tipSwitchPos, -1);

    QCOMPARE(parser.SuppportedReports(), QList<int>({1}));
    QCOMPARE(parser.ReportForMaxContacts(), 2);
    QCOMPARE(parser.ReportForDeviceMode(), 0);
    QCOMPARE(parser.GetMaxCountAsV5Macro(),
             QStringLiteral("[HEX][USB type=CLASS_INTERFACE flags=1 bits=22 req=1 val=0302 idx=0 len=2][END]"));
    QCOMPARE(parser.GetDeviceSettingsAsV5Macro(), QString());
    QCOMPARE(parser.digest, QStringLiteral("dYHTJRSYwWyYjn1uOGtXP7wpw4ZZ73HnK1jHixncSu0="));
    QCOMPARE(parser.maxContacts, 0u);
}

void TestHidParser2::penSwitchesAndPressure()
{
    const HIDParser2 parser(0, hidfixtures::Pen().descriptor);
    const HIDParser2::hidmetrics pen = parser.metrics.value(6);
    QCOMPARE(pen.tipSwitchPos, 0);
    QCOMPARE(pen.barrelSwitchPos, 1);
    QCOMPARE(pen.eraserSwitchPos, 2);
    QCOMPARE(pen.invertSwitchPos, 3);
    QCOMPARE(pen.inRangePos, 4);
    QCOMPARE(pen.zStart, 40);
    QCOMPARE(pen.zBits, 16);
    QCOMPARE(pen.maxZ, 1023);
    QCOMPARE(pen.maxX, 20000);
    QCOMPARE(pen.maxY, 15000);
}

// The kind the decoder reads as the digitiser type. A Pointer usage after Mouse makes the
// boot mouse a touch-screen kind.
void TestHidParser2::contactKinds_data()
{
    QTest::addColumn<Device>("device");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("usage");
    QTest::newRow("touch screen") << hidfixtures::ParallelTen() << 0x0D << 0x04;
    QTest::newRow("pen") << hidfixtures::Pen() << 0x0D << 0x02;
    QTest::newRow("mouse with pointer") << hidfixtures::BootMouse() << 0x0D << 0x04;
    QTest::newRow("mouse without pointer")
        << Device{QStringLiteral("mouse"),
                  BytesFromHex(QStringLiteral("05 01 09 02 A1 01 85 02 A1 00 05 09 09 01 15 00 25 01 75 01 95 01 81 02"
                                              " 95 07 81 03 05 01 09 30 09 31 25 7F 75 08 95 02 81 06 C0 C0")),
                  {}, 0, 0}
        << 0x01 << 0x02;
}

void TestHidParser2::contactKinds()
{
    QFETCH(Device, device);
    QFETCH(int, page);
    QFETCH(int, usage);
    const HIDParser2 parser(0, device.descriptor);
    const QList<int> supported = parser.SuppportedReports();
    QCOMPARE(supported.size(), 1);
    const HIDParser2::hidmetrics record = parser.metrics.value(supported.first());
    QCOMPARE(int(record.collectionPage), page);
    QCOMPARE(int(record.collectionUsage), usage);
}

void TestHidParser2::reportIdInsideContactMovesStart()
{
    // The finger collection opens at bit 0, before the report's id.
    const HIDParser2 parser(0, BytesFromHex(QStringLiteral(
                                   "05 0D 09 04 A1 01 09 22 A1 02 85 01"
                                   " 09 42 15 00 25 01 75 01 95 01 81 02 95 07 81 03"
                                   " 05 01 09 30 26 FF 0F 75 10 95 01 81 02 C0 C0")));
    const HIDParser2::hidmetrics record = parser.metrics.value(1);
    QCOMPARE(record.contactStartPosition, 8);
    QCOMPARE(record.tipSwitchPos, 0);
    QCOMPARE(record.xStart, 8);
    QCOMPARE(record.contactReportLength, 3);
    QCOMPARE(record.packetLength, 4);
}

// A touchpad finger: confidence, tip switch, a 3-bit identifier, then 3 bits of padding.
void TestHidParser2::paddingMeasuresNothing()
{
    const HIDParser2 parser(0, BytesFromHex(QStringLiteral(
                                   "05 0D 09 05 A1 01 85 03 09 22 A1 02"
                                   " 09 47 09 42 15 00 25 01 75 01 95 02 81 02"
                                   " 09 51 25 05 75 03 95 01 81 02"
                                   " 75 01 95 03 81 03"
                                   " 05 01 09 30 26 C8 04 75 10 95 01 81 02 C0 C0")));
    const HIDParser2::hidmetrics record = parser.metrics.value(3);
    QCOMPARE(record.tipSwitchPos, 1);
    QCOMPARE(record.stylusStart, 2);
    QCOMPARE(record.stylusBits, 3);
    QCOMPARE(record.xStart, 8);
    QCOMPARE(record.contactReportLength, 3);
}

// A Mouse or Pen application after a device-settings collection, with its Report ID inside
// its contact collection.
void TestHidParser2::featureUsageEndsWithItsApplication_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("usage");
    QTest::newRow("mouse") << QStringLiteral("05 01 09 02 A1 01 09 01 A1 00 85 09 05 09 19 01 29 02 15 00 25 01"
                                             " 75 01 95 02 81 02 95 06 81 03 05 01 09 30 09 31 26 FF 7F 75 10"
                                             " 95 02 81 02 C0 C0")
                           << 0x0D << 0x04;
    QTest::newRow("pen") << QStringLiteral("05 0D 09 02 A1 01 85 09 09 20 A1 00 09 42 15 00 25 01 75 01 95 01"
                                           " 81 02 95 07 81 03 05 01 09 30 09 31 26 FF 7F 75 10 95 02 81 02 C0 C0")
                         << 0x0D << 0x02;
}

void TestHidParser2::featureUsageEndsWithItsApplication()
{
    QFETCH(QString, application);
    QFETCH(int, page);
    QFETCH(int, usage);
    const QByteArray descriptor = hidfixtures::ParallelTen().descriptor + BytesFromHex(application);
    const HIDParser2 parser(0, descriptor);
    QCOMPARE(parser.SuppportedReports(), QList<int>({1, 9}));
    const HIDParser2::hidmetrics record = parser.metrics.value(9);
    QCOMPARE(int(record.collectionPage), page);
    QCOMPARE(int(record.collectionUsage), usage);
    QCOMPARE(record.contactStartPosition, 8);
    QCOMPARE(record.tipSwitchPos, 0);
    QCOMPARE(record.xStart, 8);
    QCOMPARE(record.yStart, 24);
    QCOMPARE(record.packetLength, 6);
}

void TestHidParser2::deviceSettings_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<int>("interfaceNumber");
    QTest::addColumn<int>("modePosition");
    QTest::addColumn<int>("identifierPosition");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("macro");

    const QString head = QStringLiteral("05 0D 09 0E A1 01 85 03 09 23 A1 02 ");
    QTest::newRow("one item, interface 0")
        << BytesFromHex(head + QStringLiteral("09 52 09 53 15 00 25 0A 75 08 95 02 B1 02 C0 C0")) << 0 << 1 << 2 << 3
        << QStringLiteral("[HEX][USB type=CLASS_INTERFACE flags=0 bits=22 req=9 val=0303 idx=0 len=3]03 02 00[END]");
    QTest::newRow("one item, interface 1")
        << BytesFromHex(head + QStringLiteral("09 52 09 53 15 00 25 0A 75 08 95 02 B1 02 C0 C0")) << 1 << 1 << 2 << 3
        << QStringLiteral("[HEX][USB type=CLASS_INTERFACE flags=0 bits=22 req=9 val=0303 idx=1 len=3]03 02 00[END]");
    // Each Feature item measures from bit 8, so both fields land on byte 1.
    QTest::newRow("two items")
        << BytesFromHex(head + QStringLiteral("09 52 15 00 25 0A 75 08 95 01 B1 02 09 53 B1 02 C0 C0")) << 0 << 1 << 1
        << 2 << QStringLiteral("[HEX][USB type=CLASS_INTERFACE flags=0 bits=22 req=9 val=0303 idx=0 len=2]03 02[END]");
}

void TestHidParser2::deviceSettings()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(int, interfaceNumber);
    QFETCH(int, modePosition);
    QFETCH(int, identifierPosition);
    QFETCH(int, length);
    QFETCH(QString, macro);
    const HIDParser2 parser(interfaceNumber, descriptor);
    QCOMPARE(parser.ReportForDeviceMode(), 3);
    const HIDParser2::hidmetrics record = parser.metrics.value(3);
    QCOMPARE(record.deviceModePosition, modePosition);
    QCOMPARE(record.deviceIdentifierPosition, identifierPosition);
    QCOMPARE(record.deviceSettingsLength, length);
    QCOMPARE(record.reportKind, QStringLiteral("devicemode"));
    QCOMPARE(parser.GetDeviceSettingsAsV5Macro(), macro);
    QCOMPARE(parser.GetMaxCountAsV5Macro(), QString());
}

void TestHidParser2::textForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("line break") << QStringLiteral("0x05 0x0D\r\n0x09 0x04") << QByteArray::fromHex("050D0904");
    QTest::newRow("no blanks") << QStringLiteral("0x050x0D") << QByteArray::fromHex("050D");
    QTest::newRow("lower case") << QStringLiteral("0xa1 0x01") << QByteArray::fromHex("A101");
    QTest::newRow("not hexadecimal") << QStringLiteral("0xZZ 0x01") << QByteArray::fromHex("0001");
    // Commas are no separator: every byte after the first one shifts.
    QTest::newRow("commas") << QStringLiteral("0x05,0x0D,0x09,0x04") << QByteArray::fromHex("0500000004");
    QTest::newRow("one character") << QStringLiteral("5") << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestHidParser2::textForm()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(HIDParser2::DescriptorFromText(text), bytes);
    QCOMPARE(HIDParser2(0, text).digest, HIDParser2(0, bytes).digest);
}

void TestHidParser2::emptyDescriptor()
{
    const HIDParser2 parser(0, QByteArray());
    QVERIFY(!parser.IsRejected());
    QVERIFY(parser.metrics.isEmpty());
    QVERIFY(!parser.HasSupportedReports());
    QCOMPARE(parser.ReportForMaxContacts(), 0);
    QCOMPARE(parser.ReportForDeviceMode(), 0);
    QCOMPARE(parser.GetMaxCountAsV5Macro(), QString());
    QCOMPARE(parser.digest, QStringLiteral("47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="));
    QCOMPARE(HIDParser2().digest, parser.digest);
}

void TestHidParser2::copyCarriesResults()
{
    HIDParser2 original(3, hidfixtures::ParallelTen().descriptor);
    original.maxContacts = 10;
    const HIDParser2 copy(original);
    HIDParser2 assigned;
    assigned = original;
    for (const HIDParser2 &parser : {copy, assigned}) {
        QCOMPARE(parser.interfaceNumber, 3);
        QCOMPARE(parser.maxContacts, 10u);
        QCOMPARE(parser.digest, original.digest);
        QCOMPARE(parser.metrics.keys(), original.metrics.keys());
        QCOMPARE(parser.Print(), original.Print());
        QCOMPARE(parser.GetDeviceSettingsAsV5Macro(), original.GetDeviceSettingsAsV5Macro());
    }
}

QTEST_APPLESS_MAIN(TestHidParser2)
#include "tst_hidparser2.moc"
