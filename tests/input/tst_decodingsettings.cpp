// The controller decoding settings: report slots derived from a device's descriptors, stored
// overrides, manual reports, the legacy byte strings, the look-ups and the cache; the
// descriptor store and the settings override descriptor.

#include "hidreports.h"
#include "inputtest.h"

#include "vorn/settings.h"
#include "vorn/usb/controllersettings.h"
#include "vorn/usb/hidcontactdecoder.h"

#include <QtTest>

using inputtest::logged;
using inputtest::Rig;

namespace {
const QString kA = QStringLiteral("0eef.0001.A");
const QString kB = QStringLiteral("0eef.0001.B");

// A touch screen (report 1) and a mouse (report 2) in one descriptor.
QByteArray TouchAndMouse()
{
    const QByteArray mouse = hidfixtures::BytesFromHex(
        "05 01 09 02 A1 01 85 02 A1 00 05 09 19 01 29 03 15 00 25 01 95 03 75 01 81 02"
        " 95 01 75 05 81 03 05 01 09 30 09 31 15 81 25 7F 75 08 95 02 81 06 C0 C0");
    return hidfixtures::SingleTouch().descriptor + mouse;
}

struct SettingsRig
{
    Rig rig;
    explicit SettingsRig(const QStringList& settings)
        : rig(settings)
    {
    }
    ControllerSettings& cache() { return rig.decoder.Settings(); }
    void build(const QString& bindKey = kA) { cache().GetControllerSettings(rig.controllerId, bindKey); }
    QString get(const QString& name, const QString& bindKey = kA) const
    {
        return rig.decoder.Settings().GetControllerSetting(rig.controllerId, bindKey, name);
    }
};
}

class TestDecodingSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void slotsDerivedFromTheDescriptor();
    void manualReportTakesSlotZero();
    void storedSettingsWithoutDerivation();
    void legacyBytes_data();
    void legacyBytes();
    void lookups();
    void cachedUntilTheSettingsChange();
    void aChangeReachesEveryDevice();
    void rejectedDescriptorGivesNoSlots();
    void overrideDescriptor_data();
    void overrideDescriptor();
    void descriptorStore();
    void byteAlignment();
};

void TestDecodingSettings::initTestCase()
{
    inputtest::initDatabase();
}

void TestDecodingSettings::init()
{
    inputtest::startLog();
}

void TestDecodingSettings::slotsDerivedFromTheDescriptor()
{
    SettingsRig s({"hid.is_hid=1", "hid.is_auto=1", "hid.0.mode=h"});
    s.rig.addDevice(kA, TouchAndMouse());
    // A descriptor of another device does not count; one stored as "virtual" does.
    s.rig.addDevice(QStringLiteral("0eef.0002.X"), hidfixtures::Pen().descriptor);
    s.build();

    QCOMPARE(s.get("hid.number_reportids"), QStringLiteral("2"));
    QCOMPARE(s.get("hid.0.report_id"), QStringLiteral("1"));
    QCOMPARE(s.get("hid.0.mode"), QStringLiteral("h")); // stored, over the derived "s"
    QCOMPARE(s.get("hid.0.digitiser_type"), QStringLiteral("4"));
    QCOMPARE(s.get("hid.0.packet_x_start"), QStringLiteral("8"));
    QCOMPARE(s.get("hid.0.packet_st_start"), QStringLiteral("-1"));
    QCOMPARE(s.get("hid.0.in_range_bit"), QStringLiteral("1"));
    QCOMPARE(s.get("hid.0.packet_touching_mask"), QStringLiteral("1"));
    QCOMPARE(s.get("hid.1.report_id"), QStringLiteral("2"));
    QCOMPARE(s.get("hid.1.mode"), QStringLiteral("s"));
    QCOMPARE(s.get("hid.1.digitiser_type"), QStringLiteral("4")); // a mouse collection reads as touch
    QCOMPARE(s.get("hid.1.first_contact_position"), QStringLiteral("8"));
    QCOMPARE(s.get("hid.1.interface"), QStringLiteral("0"));

    s.rig.store.SetHIDReportDescriptor(QStringLiteral("virtual"), 0, hidfixtures::Pen().descriptor,
                                       HIDParser2(0, hidfixtures::Pen().descriptor));
    theMakeStale = true;
    s.build();
    QCOMPARE(s.get("hid.number_reportids"), QStringLiteral("3"));
    QCOMPARE(s.get("hid.2.report_id"), QStringLiteral("6"));
    QCOMPARE(s.get("hid.2.digitiser_type"), QStringLiteral("2"));
}

void TestDecodingSettings::manualReportTakesSlotZero()
{
    SettingsRig s({"hid.is_hid=1", "hid.is_auto=1", "hid.manual_report_id=2", "hid.0.report_id=2", "hid.0.mode=p",
                 "hid.1.mode=h"});
    s.rig.addDevice(kA, TouchAndMouse());
    s.build();
    QCOMPARE(s.get("hid.number_reportids"), QStringLiteral("2"));
    QCOMPARE(s.get("hid.0.report_id"), QStringLiteral("2"));
    QCOMPARE(s.get("hid.0.mode"), QStringLiteral("p"));
    QCOMPARE(s.get("hid.1.report_id"), QStringLiteral("1"));
    QCOMPARE(s.get("hid.1.mode"), QStringLiteral("s")); // only slot 0 reads stored values
}

void TestDecodingSettings::storedSettingsWithoutDerivation()
{
    SettingsRig s({"hid.is_hid=1", "hid.is_auto=0", "hid.number_reportids=1", "hid.0.report_id=3"});
    s.rig.addDevice(kA, TouchAndMouse());
    s.build();
    QCOMPARE(s.get("hid.0.report_id"), QStringLiteral("3"));
    QCOMPARE(s.get("hid.0.mode"), QString());

    SettingsRig none({"hid.is_hid=1", "hid.0.report_id=3"});
    none.build();
    QCOMPARE(none.get("hid.0.report_id"), QString());
    QCOMPARE(none.get("hid.is_hid"), QStringLiteral("1"));
}

void TestDecodingSettings::legacyBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("two bytes") << "FF 0F" << QByteArray::fromHex("FF0F");
    QTest::newRow("a pair that is not hexadecimal") << "ZZ 01" << QByteArray::fromHex("0001");
    QTest::newRow("any separator") << "01,02;03" << QByteArray::fromHex("010203");
    QTest::newRow("empty") << "" << QByteArray();
}

void TestDecodingSettings::legacyBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    SettingsRig s({QStringLiteral("legacy.xmask=") + text});
    s.build();
    QCOMPARE(s.cache().LegacyControllerSetting(s.rig.controllerId, QStringLiteral("legacy.xmask")), bytes);
    QCOMPARE(s.cache().LegacyControllerSetting(s.rig.controllerId, QStringLiteral("legacy.ymask")), QByteArray());
}

void TestDecodingSettings::lookups()
{
    SettingsRig s({"hid.is_hid=1", "hid.is_auto=1", "bindmode=5"});
    s.rig.addDevice(kA, TouchAndMouse());
    s.build();
    QCOMPARE(s.get("hid.0.report_id"), QStringLiteral("1"));
    // A device never built sees the controller part only.
    QCOMPARE(s.get("bindmode", kB), QStringLiteral("5"));
    QCOMPARE(s.get("hid.0.report_id", kB), QString());
    QCOMPARE(s.get("no.such.setting"), QString());
    QCOMPARE(s.cache().GetControllerSetting(QStringLiteral("99999"), kA, QStringLiteral("bindmode")), QString());
}

void TestDecodingSettings::cachedUntilTheSettingsChange()
{
    SettingsRig s({"hid.is_hid=1", "hid.is_auto=1", "hid.0.mode=p"});
    s.rig.addDevice(kA, TouchAndMouse());
    s.build();
    execute(QStringLiteral("update vorn_setting set value = 'h' where name = 'hid.0.mode' and id_vorn_controller = ")
            + s.rig.controllerId);
    s.build();
    QCOMPARE(s.get("hid.0.mode"), QStringLiteral("p"));
    const auto decoding = [&] { return s.cache().GetControllerSettings(s.rig.controllerId, kA); };
    QCOMPARE(decoding()->reportSlots.at(0).mode, 'p');
    theMakeStale = true;
    // The pair asked again and again: its answer follows the change, then stays the same.
    const std::shared_ptr<const DeviceDecoding> changed = decoding();
    QCOMPARE(changed->reportSlots.at(0).mode, 'h');
    QCOMPARE(s.get("hid.0.mode"), QStringLiteral("h"));
    QCOMPARE(decoding().get(), changed.get());
}

// One cache id serves every device of the data source: after a change, every device must
// rebuild, not only the first to send a packet.
void TestDecodingSettings::aChangeReachesEveryDevice()
{
    SettingsRig s({"hid.is_hid=1", "hid.is_auto=1", "hid.0.mode=p", "hid.parallel_epilog=0"});
    s.rig.addDevice(kA, TouchAndMouse());
    s.rig.addDevice(kB, TouchAndMouse());
    s.build(kA);
    s.build(kB);
    execute(QStringLiteral("update vorn_setting set value = 's' where name = 'hid.0.mode' and id_vorn_controller = ")
            + s.rig.controllerId);
    execute(QStringLiteral("update vorn_setting set value = '1' where name = 'hid.parallel_epilog' and id_vorn_controller = ")
            + s.rig.controllerId);
    theMakeStale = true;
    s.build(kA);
    const std::shared_ptr<const DeviceDecoding> b = s.cache().GetControllerSettings(s.rig.controllerId, kB);
    QCOMPARE(s.get("hid.0.mode", kB), QStringLiteral("s"));
    QCOMPARE(s.get("hid.parallel_epilog", kB), QStringLiteral("1"));
    QVERIFY(b->parallelEpilog);
    QCOMPARE(b->reportSlots.at(0).mode, 's');
}

void TestDecodingSettings::rejectedDescriptorGivesNoSlots()
{
    SettingsRig s({"hid.is_hid=1", "hid.is_auto=1"});
    QByteArray truncated = hidfixtures::SingleTouch().descriptor;
    truncated.append(char(0x26)); // a two-byte item without its data
    s.rig.addDevice(kA, truncated);
    s.build();
    QCOMPARE(s.get("hid.number_reportids"), QStringLiteral("0"));
    s.rig.feed(kA, QByteArray::fromHex("0103102030"));
    QCOMPARE(s.rig.out.contacts.size(), 0);
}

void TestDecodingSettings::overrideDescriptor_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("header and two lines") << QStringList{"hid.report_descriptor.a=** Interface 0\n0x05 0x0D\r\n0x09 0x04\n"}
                                          << QByteArray::fromHex("050D0904");
    QTest::newRow("commas shift the bytes") << QStringList{"hid.report_descriptor.a=0x05,0x0D"}
                                            << QByteArray::fromHex("0500");
    QTest::newRow("none configured") << QStringList{"hid.report_descriptor.a="} << QByteArray();
    QTest::newRow("the selected one") << QStringList{"hid.report_descriptor.selected=b", "hid.report_descriptor.a=0x01",
                                                     "hid.report_descriptor.b=0x02 0x03"}
                                      << QByteArray::fromHex("0203");
    QTest::newRow("a dumped descriptor") << QStringList{QStringLiteral("hid.report_descriptor.a=")
                                                        + QString::fromLatin1(hidreports::DescriptorText(hidfixtures::Pen().descriptor, 1))}
                                         << hidfixtures::Pen().descriptor;
}

void TestDecodingSettings::overrideDescriptor()
{
    QFETCH(QStringList, settings);
    QFETCH(QByteArray, bytes);
    const QString controller = inputtest::newControllerId();
    inputtest::setControllerSettings(controller, settings);
    QCOMPARE(HidDescriptorStore::GetSettingsHIDRD(controller), bytes);
    QCOMPARE(logged(QStringLiteral("Using override hid report descriptor")), bytes.isEmpty() ? 0 : 1);
}

void TestDecodingSettings::descriptorStore()
{
    HidDescriptorStore store;
    const QByteArray pen = hidfixtures::Pen().descriptor;
    store.SetHIDReportDescriptor(kB, 1, pen, HIDParser2(1, pen));
    store.SetHIDReportDescriptor(kB, 0, pen, HIDParser2(0, pen));
    // A parser of a key not stored is empty, and leaves an empty entry.
    QVERIFY(!store.GetHIDParser(kA, 0).HasSupportedReports());
    QCOMPARE(store.GetHIDParser(kB, 1).interfaceNumber, 1);
    QVERIFY(store.GetHIDParser(kB, 1).HasSupportedReports());

    const HidDescriptorStore::Map copy = store.GetHidReportDescriptors();
    QList<HidDescriptorStore::Key> keys;
    for (const auto& entry : copy)
        keys.append(entry.first);
    const QList<HidDescriptorStore::Key> expected{{kA, 0}, {kB, 0}, {kB, 1}};
    QCOMPARE(keys, expected);
    QVERIFY(copy.at({kA, 0}).second.isEmpty());
    QCOMPARE(copy.at({kB, 1}).second, pen);

    // Storing again replaces parser and bytes.
    const QByteArray touch = hidfixtures::SingleTouch().descriptor;
    store.SetHIDReportDescriptor(kB, 1, touch, HIDParser2(1, touch));
    QCOMPARE(store.GetHidReportDescriptors().at({kB, 1}).second, touch);
    QCOMPARE(store.GetHIDParser(kB, 1).SuppportedReports(), QList<int>{1});
}

void TestDecodingSettings::byteAlignment()
{
    QVERIFY(HidContactDecoder::CheckByteAligned(16, QStringLiteral("x_start")));
    QCOMPARE(logged(QStringLiteral("not byte aligned")), 0);
    QVERIFY(!HidContactDecoder::CheckByteAligned(12, QStringLiteral("x_bits")));
    QVERIFY(!HidContactDecoder::CheckByteAligned(-1, QStringLiteral("y_start")));
    QCOMPARE(logged(QStringLiteral("HID error: value x_bits is not byte aligned")), 1);
    QCOMPARE(logged(QStringLiteral("HID error: value y_start is not byte aligned")), 1);
}

QTEST_GUILESS_MAIN(TestDecodingSettings)
#include "tst_decodingsettings.moc"
