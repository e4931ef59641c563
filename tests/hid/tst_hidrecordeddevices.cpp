// The recorded descriptors of real controllers parse and give the layout they state.

#include "hidfixtures.h"
#include "hidlayoutcheck.h"
#include "vorn/hid/hidparser2.h"

#include <QtTest>

using hidfixtures::Device;

class TestHidRecordedDevices : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void textForm_data() { layout_data(); }
    void textForm();
};

void TestHidRecordedDevices::layout_data()
{
    QTest::addColumn<Device>("device");
    for (const Device &device : hidfixtures::RecordedDevices())
        QTest::newRow(qPrintable(device.name)) << device;
}

void TestHidRecordedDevices::layout()
{
    QFETCH(Device, device);
    QVERIFY2(!device.descriptor.isEmpty(), qPrintable(hidfixtures::RecordedDataDir() + " has no readable " + device.name));
    const HIDParser2 parser(0, device.descriptor);
    QVERIFY2(!parser.IsRejected(), qPrintable(parser.Error()));
    const QStringList mismatches = hidfixtures::LayoutMismatches(parser, device);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QStringLiteral("; "))));
}

// The utility rebuilds parsers from the diagnostics dump: "0x%2.2X " sixteen to a line.
void TestHidRecordedDevices::textForm()
{
    QFETCH(Device, device);
    QString text;
    for (int i = 0; i < device.descriptor.size(); ++i) {
        text += QString::asprintf("0x%2.2X ", static_cast<quint8>(device.descriptor.at(i)));
        if (i % 16 == 15)
            text += QStringLiteral("\r\n");
    }
    const HIDParser2 fromText(2, text);
    const HIDParser2 fromBytes(2, device.descriptor);
    QCOMPARE(fromText.digest, fromBytes.digest);
    QCOMPARE(fromText.Print(), fromBytes.Print());
}

QTEST_APPLESS_MAIN(TestHidRecordedDevices)
#include "tst_hidrecordeddevices.moc"
