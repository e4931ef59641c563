// HID input reports to contact reports, for the fixture devices: every layout decodes what its
// reports carry; split reports, the parallel, serial and hybrid modes, synthetic lifts, status
// bits and raw records; layouts and packets from outside that would read out of bounds.

#include "hidreports.h"
#include "inputtest.h"

#include <QtTest>

using hidfixtures::ContactLayout;
using hidfixtures::Device;
using hidreports::InputReport;
using hidreports::Touch;
using inputtest::logged;
using inputtest::Rig;

Q_DECLARE_METATYPE(ContactLayout)

namespace {
const QString kDevice = QStringLiteral("0eef.7224.1-1");
const QStringList kAuto{"hid.is_hid=1", "hid.is_auto=1"};
const QStringList kAutoWithLifts{"hid.is_hid=1", "hid.is_auto=1", "hid.parallel_epilog=1"};

ContactLayout LayoutOf(const Device& device)
{
    return device.reports.first();
}

int InRangeBit(const Device& device, int reportId)
{
    return HIDParser2(0, device.descriptor).metrics.value(reportId).inRangePos;
}

struct Seen
{
    quint32 stylus;
    int x;
    int y;
    quint8 status;
    bool operator==(const Seen& other) const
    {
        return stylus == other.stylus && x == other.x && y == other.y && status == other.status;
    }
};

QList<Seen> SeenOf(const QList<DataEvent>& contacts)
{
    QList<Seen> seen;
    for (const DataEvent& contact : contacts)
        seen.append(Seen{contact.stylus, contact.rawX, contact.rawY, contact.contactStatus});
    return seen;
}

// QCOMPARE's text for one element of a list.
char* toString(const Seen& s)
{
    return qstrdup(qPrintable(QStringLiteral("(%1: %2,%3 s%4)").arg(s.stylus).arg(s.x).arg(s.y).arg(s.status)));
}
}

class TestHidDecoding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void everyLayoutDecodesItsReport_data();
    void everyLayoutDecodesItsReport();
    void parallelCountSelectsContacts_data();
    void parallelCountSelectsContacts();
    void hybridFrameOverTwoReports();
    void tooManyContactsLatchHybrid();
    void splitReportIsDecodedOnceComplete();
    void reportIdZeroAcceptsEveryPacket();
    void vanishedContactsAreLifted();
    void statusBits();
    void penOutOfRangeIsNotTracked();
    void contactNumberIsReadUnsigned();
    void rawRecordsUpTo64Bytes();
    void badLayoutsAreRefused_data();
    void badLayoutsAreRefused();
    void devicesKeepTheirOwnState();
};

void TestHidDecoding::initTestCase()
{
    inputtest::initDatabase();
}

void TestHidDecoding::init()
{
    inputtest::startLog();
}

void TestHidDecoding::everyLayoutDecodesItsReport_data()
{
    QTest::addColumn<Device>("device");
    QTest::addColumn<ContactLayout>("layout");
    QList<Device> devices = hidfixtures::HandWrittenDevices();
    devices += hidfixtures::RecordedDevices();
    for (const Device& device : devices) {
        for (const ContactLayout& layout : device.reports)
            QTest::addRow("%s report %d", qPrintable(device.name), layout.reportId) << device << layout;
    }
}

// The report carries up to three touches; the decoder gives each back with its number,
// position and tip, whatever the layout.
void TestHidDecoding::everyLayoutDecodesItsReport()
{
    QFETCH(Device, device);
    QFETCH(ContactLayout, layout);
    Rig rig(kAuto);
    rig.addDevice(kDevice, device.descriptor);

    // A report without a count field of its own carries one contact.
    const int touches = layout.countPosition < 1 && layout.countPosition != -1 ? 1 : qMin(layout.contacts, 3);
    const int inRange = InRangeBit(device, layout.reportId);
    const quint32 xMax = layout.xBits >= 32 ? 0xFFFFFFFFu : (1u << layout.xBits) - 1;
    const quint32 yMax = layout.yBits >= 32 ? 0xFFFFFFFFu : (1u << layout.yBits) - 1;
    QList<Touch> sent;
    QList<Seen> expected;
    for (int k = 0; k < touches; ++k) {
        const quint32 id = layout.idStart >= 0 ? quint32(k + 1) : 0;
        const int x = int((100u + 37u * k) & xMax);
        const int y = int((60u + 53u * k) & yMax);
        sent.append(Touch{id, x, y});
        expected.append(Seen{id, x, y, quint8(0x01 | (inRange >= 0 ? 0x08 : 0))});
    }
    rig.feed(kDevice, InputReport(layout, sent, -1, inRange));

    QCOMPARE(SeenOf(rig.out.contacts), expected);
    for (const DataEvent& contact : rig.out.contacts) {
        QCOMPARE(contact.reportId, quint32(layout.reportId));
        QCOMPARE(contact.stylusValid, quint8(layout.idStart >= 0 ? 1 : 0));
        QVERIFY(contact.statusValid & 0x01);
    }
}

void TestHidDecoding::parallelCountSelectsContacts_data()
{
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("decoded");
    QTest::newRow("count byte 2 of 5 sent") << QStringList() << 2 << 2;
    QTest::newRow("count byte 0") << QStringList() << 0 << 0;
    QTest::newRow("negative count byte") << QStringList() << 0x80 << 0;
    QTest::newRow("count position 0 is serial") << QStringList{"hid.0.packet_count_position=0"} << 4 << 1;
    QTest::newRow("no count position: every slot") << QStringList{"hid.0.packet_count_position=-1"} << 0 << 5;
}

void TestHidDecoding::parallelCountSelectsContacts()
{
    QFETCH(QStringList, overrides);
    QFETCH(int, count);
    QFETCH(int, decoded);
    Rig rig(kAuto + overrides);
    const Device device = hidfixtures::ParallelTen();
    rig.addDevice(kDevice, device.descriptor);
    const QList<Touch> five{{1, 10, 11}, {2, 20, 21}, {3, 30, 31}, {4, 40, 41}, {5, 50, 51}};
    rig.feed(kDevice, InputReport(LayoutOf(device), five, count));
    QCOMPARE(rig.out.contacts.size(), decoded);
    for (int k = 0; k < decoded; ++k)
        QCOMPARE(rig.out.contacts.at(k).stylus, quint32(k + 1));
}

// Three contacts of a device that sends two a report: the first report announces all three,
// the next carries a count of 0 and the third; the frame ends, with its epilogue, there.
void TestHidDecoding::hybridFrameOverTwoReports()
{
    Rig rig(kAutoWithLifts);
    const Device device = hidfixtures::HybridTwoOfFive();
    rig.addDevice(kDevice, device.descriptor);
    const ContactLayout layout = LayoutOf(device);
    const int inRange = InRangeBit(device, layout.reportId);

    auto frame = [&](const QList<QList<Touch>>& reports, int total) {
        for (int r = 0; r < reports.size(); ++r)
            rig.feed(kDevice, InputReport(layout, reports.at(r), r == 0 ? total : 0, inRange));
    };
    frame({{{1, 100, 101}, {2, 200, 201}}, {{3, 300, 301}}}, 3);
    QCOMPARE(rig.out.contacts.size(), 3);
    QCOMPARE(rig.out.contacts.at(2).stylus, 3u);
    QCOMPARE(rig.out.contacts.at(2).contactStatus, quint8(0x09));

    // Contact 2 is gone from the next frame: lifted at its last position once the frame is complete.
    rig.out.clear();
    frame({{{1, 110, 111}, {3, 310, 311}}}, 2);
    const QList<Seen> expected{{1, 110, 111, 0x09}, {3, 310, 311, 0x09}, {2, 200, 201, 0x00}};
    QCOMPARE(SeenOf(rig.out.contacts), expected);
}

// A parallel report that announces more contacts than it holds switches the device to hybrid
// mode: the rest follow in the next report, with a count of 0.
void TestHidDecoding::tooManyContactsLatchHybrid()
{
    Rig rig(kAutoWithLifts);
    const Device device = hidfixtures::ParallelTen();
    rig.addDevice(kDevice, device.descriptor);
    const ContactLayout layout = LayoutOf(device);
    QList<Touch> ten, two;
    for (quint32 id = 1; id <= 10; ++id)
        ten.append(Touch{id, int(id * 10), int(id * 10 + 1)});
    two << Touch{11, 110, 111} << Touch{12, 120, 121};

    rig.feed(kDevice, InputReport(layout, ten, 12));
    QCOMPARE(rig.out.contacts.size(), 10);
    rig.feed(kDevice, InputReport(layout, two, 0));
    QCOMPARE(rig.out.contacts.size(), 12);
    QCOMPARE(rig.out.contacts.at(11).stylus, 12u);

    // Still hybrid, and the frame of twelve is complete: a frame of one contact lifts the other
    // eleven.
    rig.out.clear();
    rig.feed(kDevice, InputReport(layout, {{1, 15, 16}}, 1));
    QCOMPARE(rig.out.contacts.size(), 12);
    QCOMPARE(rig.out.contacts.first().contactStatus, quint8(0x01));
    for (int k = 1; k < 12; ++k)
        QCOMPARE(rig.out.contacts.at(k).contactStatus, quint8(0));
}

void TestHidDecoding::splitReportIsDecodedOnceComplete()
{
    Rig rig(kAuto);
    const Device device = hidfixtures::ParallelTen();
    rig.addDevice(kDevice, device.descriptor);
    const QByteArray report = InputReport(LayoutOf(device), {{7, 700, 701}, {8, 800, 801}});
    const QList<QByteArray> packets = hidreports::Split(report, 16);
    QCOMPARE(packets.size(), 4);
    // The continuations do not begin with the report id; they follow the first packet.
    for (int i = 0; i < 3; ++i) {
        rig.feed(kDevice, packets.at(i));
        QCOMPARE(rig.out.contacts.size(), 0);
    }
    rig.feed(kDevice, packets.at(3));
    const QList<Seen> expected{{7, 700, 701, 0x01}, {8, 800, 801, 0x01}};
    QCOMPARE(SeenOf(rig.out.contacts), expected);

    // A continuation without a report in progress is no report of this device.
    rig.out.clear();
    rig.feed(kDevice, packets.at(2));
    rig.feed(kDevice, report);
    QCOMPARE(rig.out.contacts.size(), 2);
}

void TestHidDecoding::reportIdZeroAcceptsEveryPacket()
{
    Rig rig(kAuto);
    const Device device = hidfixtures::BootMouse();
    rig.addDevice(kDevice, device.descriptor);
    for (int first : {0x01, 0x02, 0x7F}) {
        QByteArray report = InputReport(LayoutOf(device), {{0, 5, 6}});
        report[0] = char(first);
        rig.feed(kDevice, report);
    }
    QCOMPARE(rig.out.contacts.size(), 3);
    QCOMPARE(rig.out.contacts.at(2).rawX, 5);
    QCOMPARE(rig.out.contacts.at(2).reportId, 0u);
    // A packet of another interface is not this slot's.
    rig.feed(kDevice, InputReport(LayoutOf(device), {{0, 5, 6}}), 1);
    QCOMPARE(rig.out.contacts.size(), 3);
}

void TestHidDecoding::vanishedContactsAreLifted()
{
    const Device device = hidfixtures::ParallelTen();
    const ContactLayout layout = LayoutOf(device);
    for (const bool epilog : {true, false}) {
        Rig rig(epilog ? kAutoWithLifts : kAuto);
        rig.addDevice(kDevice, device.descriptor);
        rig.feed(kDevice, InputReport(layout, {{1, 10, 11}, {2, 20, 21}, {3, 30, 31}}));
        rig.out.clear();
        rig.feed(kDevice, InputReport(layout, {{1, 12, 13}, {3, 32, 33}}));
        QList<Seen> expected{{1, 12, 13, 0x01}, {3, 32, 33, 0x01}};
        if (epilog)
            expected.append(Seen{2, 20, 21, 0x00});
        QCOMPARE(SeenOf(rig.out.contacts), expected);

        // A contact report of zero bytes is no report: contact 3 in it is lifted too.
        rig.out.clear();
        QByteArray report = InputReport(layout, {{1, 14, 15}, {3, 34, 35}});
        report.replace(1 + layout.contactLength, layout.contactLength, QByteArray(layout.contactLength, '\0'));
        rig.feed(kDevice, report);
        expected = {{1, 14, 15, 0x01}};
        if (epilog)
            expected.append(Seen{3, 32, 33, 0x00});
        QCOMPARE(SeenOf(rig.out.contacts), expected);
    }
}

void TestHidDecoding::statusBits()
{
    const Device pen = hidfixtures::Pen();
    const ContactLayout layout = LayoutOf(pen);
    const HIDParser2::hidmetrics metrics = HIDParser2(0, pen.descriptor).metrics.value(layout.reportId);

    // A pen reports all five switches at their own bits.
    Rig penRig(kAuto);
    penRig.addDevice(kDevice, pen.descriptor);
    QByteArray report = InputReport(layout, {{0, 1000, 2000}}, -1, metrics.inRangePos);
    hidreports::SetBits(report, layout.contactStart + metrics.barrelSwitchPos, 1, 1);
    hidreports::SetBits(report, layout.contactStart + metrics.invertSwitchPos, 1, 1);
    hidreports::SetBits(report, layout.contactStart + metrics.zStart, metrics.zBits, 0x2A5);
    penRig.feed(kDevice, report);
    QCOMPARE(penRig.out.contacts.size(), 1);
    const DataEvent& stroke = penRig.out.contacts.first();
    QCOMPARE(stroke.contactStatus, quint8(0x01 | 0x02 | 0x08 | 0x10));
    QCOMPARE(stroke.statusValid, quint8(0x1F));
    QCOMPARE(stroke.digitiserType, 2);
    QCOMPARE(stroke.rawZ, 0x2A5u);
    QCOMPARE(stroke.zValid, quint8(1));

    // The same layout read as touch: no pen switches, and without a tip switch always touching.
    Rig touchRig(kAuto + QStringList{"hid.0.digitiser_type=4", "hid.0.tip_switch_bit=-1"});
    touchRig.addDevice(kDevice, pen.descriptor);
    hidreports::SetBits(report, layout.contactStart + layout.tipSwitch, 1, 0);
    touchRig.feed(kDevice, report);
    QCOMPARE(touchRig.out.contacts.size(), 1);
    QCOMPARE(touchRig.out.contacts.first().contactStatus, quint8(0x01 | 0x08));
    QCOMPARE(touchRig.out.contacts.first().statusValid, quint8(0x08));
}

// Out of range a pen is passed on but not tracked; the frame's epilogue lifts it where it last
// touched.
void TestHidDecoding::penOutOfRangeIsNotTracked()
{
    const Device pen = hidfixtures::Pen();
    const ContactLayout layout = LayoutOf(pen);
    const int inRange = InRangeBit(pen, layout.reportId);
    // A stored mode replaces the derived one; hybrid with no count field ends a frame per report.
    Rig rig(kAutoWithLifts + QStringList{"hid.0.mode=h"});
    rig.addDevice(kDevice, pen.descriptor);
    rig.feed(kDevice, InputReport(layout, {{0, 100, 200}}, -1, inRange));
    rig.feed(kDevice, InputReport(layout, {{0, 300, 400, false}}, -1, -1));
    const QList<Seen> expected{{0, 100, 200, 0x09}, {0, 300, 400, 0x00}, {0, 100, 200, 0x00}};
    QCOMPARE(SeenOf(rig.out.contacts), expected);
    QCOMPARE(rig.out.contacts.at(1).statusValid & 0x08, 0x08);
}

void TestHidDecoding::contactNumberIsReadUnsigned()
{
    // The contact number widened over the first byte of x: x = 0x1234 puts 0x34 above the id.
    Rig rig(kAuto + QStringList{"hid.0.packet_st_bits=16"});
    const Device device = hidfixtures::ParallelTen();
    rig.addDevice(kDevice, device.descriptor);
    rig.feed(kDevice, InputReport(LayoutOf(device), {{0x80, 0x1234, 5}}));
    QCOMPARE(rig.out.contacts.size(), 1);
    QCOMPARE(rig.out.contacts.first().stylus, 0x3480u);
}

void TestHidDecoding::rawRecordsUpTo64Bytes()
{
    Rig rig(kAuto);
    rig.out.handles.insert(kDevice, QStringLiteral("7"));
    for (int length : {0, 4, 64, 65}) {
        QByteArray packet(length, '\0');
        for (int i = 0; i < length; ++i)
            packet[i] = char(i + 1);
        rig.out.clear();
        rig.feed(kDevice, packet);
        QCOMPARE(rig.out.raw.size(), length <= 64 ? 1 : 0);
        if (rig.out.raw.isEmpty())
            continue;
        const _PointerEvent& record = rig.out.raw.first();
        QCOMPARE(record.hDevice, uint8_t(7));
        QCOMPARE(uint64_t(record.type), uint64_t(_EventTypeRaw));
        QCOMPARE(uint64_t(record.length), uint64_t(length));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(record._pe._rawEvent.data), length), packet);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(record._pe._rawEvent.data) + length, 64 - length),
                 QByteArray(64 - length, '\0'));
    }
    // A device without a connection is handle 0.
    rig.out.clear();
    rig.feed(QStringLiteral("unknown"), QByteArray(3, 'x'));
    QCOMPARE(rig.out.raw.first().hDevice, uint8_t(0));
}

void TestHidDecoding::badLayoutsAreRefused_data()
{
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<int>("feeds");
    QTest::addColumn<int>("decoded"); // per report; -1: not checked
    QTest::newRow("unknown mode") << QStringList{"hid.0.mode=x"} << "HID error: mode x not recognised" << 2 << 0;
    QTest::newRow("no contact report length") << QStringList{"hid.0.contact_report_length=0"}
                                              << "HID error: expected a contact_report_length value" << 2 << 0;
    QTest::newRow("x not byte aligned") << QStringList{"hid.0.packet_x_start=12"}
                                        << "HID error: value x_start is not byte aligned" << 2 << 0;
    QTest::newRow("y width not byte aligned") << QStringList{"hid.0.packet_y_bits=-1"}
                                              << "HID error: value y_bits is not byte aligned" << 2 << 0;
    QTest::newRow("report longer than can be assembled") << QStringList{"hid.0.packet_length=2000000"}
                                                         << "without completing; dropped" << 1100 << 0;
    QTest::newRow("a million report slots") << QStringList{"hid.number_reportids=1000000"}
                                            << "hid.number_reportids 1000000 is more than 256" << 2 << 2;
    // Fields past the contact or the report read as 0; nothing is read outside the bytes.
    QTest::newRow("fields past the contact") << QStringList{"hid.0.packet_x_start=8000", "hid.0.packet_z_start=70000",
                                                            "hid.0.packet_z_bits=16", "hid.0.tip_switch_bit=100000"}
                                             << QString() << 2 << 2;
    QTest::newRow("contacts past the report") << QStringList{"hid.0.first_contact_position=4000", "hid.0.packet_count_position=-1"}
                                              << QString() << 2 << 0;
    QTest::newRow("negative contact start") << QStringList{"hid.0.first_contact_position=-80", "hid.0.packet_x_start=-8",
                                                           "hid.0.packet_count_position=-1"}
                                            << QString() << 2 << -1;
    QTest::newRow("count position below -1 in hybrid mode") << QStringList{"hid.0.packet_count_position=-7", "hid.0.mode=h"}
                                                            << QString() << 2 << 0;
    QTest::newRow("huge contact length") << QStringList{"hid.0.contact_report_length=2147483647",
                                                        "hid.0.contacts_per_report=2147483647", "hid.0.packet_count_position=-1"}
                                         << QString() << 2 << 1;
    QTest::newRow("x over 32 bits") << QStringList{"hid.0.packet_x_bits=64"} << QString() << 2 << 2;
}

void TestHidDecoding::badLayoutsAreRefused()
{
    QFETCH(QStringList, overrides);
    QFETCH(QString, logLine);
    QFETCH(int, feeds);
    QFETCH(int, decoded);
    Rig rig(kAuto + overrides);
    const Device device = hidfixtures::ParallelTen();
    rig.addDevice(kDevice, device.descriptor);
    const QByteArray report = InputReport(LayoutOf(device), {{1, 10, 11}, {2, 20, 21}});
    for (int i = 0; i < feeds; ++i)
        rig.feed(kDevice, report);
    if (decoded >= 0)
        QCOMPARE(rig.out.contacts.size(), feeds * decoded);
    if (!logLine.isEmpty())
        QVERIFY2(logged(logLine) >= 1, qPrintable(logLine));
}

// Two devices of one controller, both fed through the API: their split reports interleave,
// and one of them latching hybrid mode leaves the other parallel.
void TestHidDecoding::devicesKeepTheirOwnState()
{
    const QString api = QStringLiteral("api");
    const QString a = QStringLiteral("virtual.1"), b = QStringLiteral("virtual.2");
    Rig rig(kAutoWithLifts);
    const Device device = hidfixtures::ParallelTen();
    rig.addDevice(a, device.descriptor);
    rig.addDevice(b, device.descriptor);
    const ContactLayout layout = LayoutOf(device);

    const QList<QByteArray> fromA = hidreports::Split(InputReport(layout, {{1, 10, 11}}), 40);
    const QList<QByteArray> fromB = hidreports::Split(InputReport(layout, {{2, 20, 21}}), 40);
    rig.feed(a, fromA.at(0), 0, api);
    rig.feed(b, fromB.at(0), 0, api);
    rig.feed(a, fromA.at(1), 0, api);
    rig.feed(b, fromB.at(1), 0, api);
    QCOMPARE(rig.out.contacts.size(), 2);
    QCOMPARE(rig.out.contacts.at(0).bindKey, a);
    QCOMPARE(rig.out.contacts.at(0).stylus, 1u);
    QCOMPARE(rig.out.contacts.at(1).bindKey, b);
    QCOMPARE(rig.out.contacts.at(1).stylus, 2u);

    // A announces more than a report holds and latches; B's next frame still lifts at once.
    QList<Touch> ten;
    for (quint32 id = 1; id <= 10; ++id)
        ten.append(Touch{id, 5, 5});
    rig.feed(a, InputReport(layout, ten, 11), 0, api);
    rig.out.clear();
    rig.feed(b, InputReport(layout, {{3, 30, 31}}), 0, api);
    const QList<Seen> expected{{3, 30, 31, 0x01}, {2, 20, 21, 0x00}};
    QCOMPARE(SeenOf(rig.out.contacts), expected);
}

QTEST_GUILESS_MAIN(TestHidDecoding)
#include "tst_hiddecoding.moc"
