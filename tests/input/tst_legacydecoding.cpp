// Packets of non-HID controllers: framing into fixed-length packets, the synchronisation masks,
// inversion, the mask-and-shift extraction with its text modes, and the "ELO2515" preprocessor
// that turns a report stream into legacy packets.

#include "inputtest.h"

#include "vorn/settings.h"
#include "vorn/usb/legacydecoder.h"

#include <QtTest>

using inputtest::logged;
using inputtest::Rig;

namespace {
// The constant serves the tests that need a single stream; those about several devices name their
// own, because pending bytes are kept per device name.
const QString kDevice = QStringLiteral("/dev/ttyS0");

// A five-byte serial controller: byte 0 holds the sync bit 7, the tip in bit 6 and the contact
// number in bits 0-2; x and y follow, low byte first.
QStringList FiveByteController(int packetLength)
{
    // Entry n of a shift or mask list applies to byte n of the packet. A shift of FF skips the
    // byte, hex 18 (24) puts it in bits 0-7 of the result and hex 10 (16) in bits 8-15, so bytes 1
    // and 2 holding 23 01 give x = 0x0123. The 1mask names bits that have to be set for a packet
    // to be accepted. A packetLength of 0 turns framing off, and each packet fed is then taken as
    // one whole packet.
    return {QStringLiteral("legacy.packet_length=%1").arg(packetLength),
            "legacy.1mask=80",
            "legacy.xshift=FF 18 10",       "legacy.xmask=00 FF FF",
            "legacy.yshift=FF FF FF 18 10", "legacy.ymask=00 00 00 FF FF",
            "legacy.tipshift=18",           "legacy.tipmask=40",
            "legacy.stshift=18",            "legacy.stmask=07"};
}

// Builds what FiveByteController() describes, so the two have to change together. Packet(true, 1,
// 0x123, 0x456) gives C1 23 01 56 04. Coordinates have to fit in 16 bits, and the contact number
// is cut to three bits so that it can't spill into the tip or sync bit: 9 would be sent as 1.
QByteArray Packet(bool tip, int stylus, int x, int y)
{
    QByteArray packet(5, '\0');
    packet[0] = char(0x80 | (tip ? 0x40 : 0) | (stylus & 7));
    packet[1] = char(x & 0xFF);
    packet[2] = char(x >> 8);
    packet[3] = char(y & 0xFF);
    packet[4] = char(y >> 8);
    return packet;
}

// fromHex() skips characters that are not hex digits, so a typing error in a row shortens the
// array instead of failing.
QByteArray Bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// x, y, tip of each decoded contact as text: "x,y,t".
QStringList Decoded(const QList<DataEvent>& contacts)
{
    // The status is written as its number, not as a yes or no, so a further status bit would show
    // up as a value other than 0 or 1.
    QStringList decoded;
    for (const DataEvent& contact : contacts)
        decoded << QStringLiteral("%1,%2,%3").arg(contact.rawX).arg(contact.rawY).arg(contact.contactStatus);
    return decoded;
}
}

// Each test builds its own Rig, so settings and pending bytes do not pass from one test, or one
// row, to the next. QtTest pairs a slot with its rows by the _data suffix, and QFETCH needs the
// name and type given to addColumn.
class TestLegacyDecoding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void legacyShift_data();
    void legacyShift();
    void framing_data();
    void framing();
    void decodedFields();
    void masksLongerThanThePacket();
    void streamsKeptPerDevice();
    void elo2515_data();
    void elo2515();
    void elo2515KeepsBytesPerDevice();
    void elo2515PendingBytesAreBounded();
    void misconfigurationIsRefused_data();
    void misconfigurationIsRefused();
};

void TestLegacyDecoding::initTestCase()
{
    inputtest::initDatabase();
}

// QtTest calls this before each data row as well as before each plain test, so log capture is
// started again for every row. The exact count of one message in legacyShift() relies on that.
void TestLegacyDecoding::init()
{
    inputtest::startLog();
}

// The rows agree with placing a byte in the top eight bits of a 32-bit word, moving it right by
// its shift and combining the results. For 0x0F and shift 20, 0x0F000000 >> 20 is 0xF0; for 0xF0
// and shift 28 the result is 0x0F.
void TestLegacyDecoding::legacyShift_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QByteArray>("shift");
    QTest::addColumn<QByteArray>("mask");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("expected");

    QTest::newRow("24: lowest byte") << Bytes("AB") << Bytes("18") << QByteArray() << false << false << 0xAB;
    QTest::newRow("16 and 24: two bytes") << Bytes("3412") << Bytes("1810") << QByteArray() << false << false << 0x1234;
    QTest::newRow("20: shifted left by 4") << Bytes("0F") << Bytes("14") << QByteArray() << false << false << 0xF0;
    QTest::newRow("28: shifted right by 4") << Bytes("F0") << Bytes("1C") << QByteArray() << false << false << 0x0F;
    QTest::newRow("FF skips a byte") << Bytes("99AB") << Bytes("FF18") << QByteArray() << false << false << 0xAB;
    // The mask works on the packet byte before it is moved: FF & 0F is 0F and 7F & 01 is 01, which
    // combine to 0x010F.
    QTest::newRow("mask first") << Bytes("FF7F") << Bytes("1810") << Bytes("0F01") << false << false << 0x010F;
    // The second shift has no byte to work on and adds nothing, so the first byte's value stands.
    QTest::newRow("shift past the packet") << Bytes("01") << Bytes("1810") << QByteArray() << false << false << 0x01;
    // The top bit lands in the sign bit, so the expected int is negative.
    QTest::newRow("0: top byte") << Bytes("80") << Bytes("00") << QByteArray() << false << false << int(0x80000000);
    // In the text modes the shifts no longer place bits; they pick the characters that form the
    // number. The leading 0 selects base 8: 1*64 + 2*8 + 3 = 83.
    QTest::newRow("ascii digits read with a leading 0 as octal") << QByteArray("0123") << Bytes("18181818")
                                                                 << QByteArray() << true << false << 83;
    // Masking '9' (0x39) with 0F would leave 0x09, which is no digit. The result 99 therefore
    // requires the characters to be taken without the mask.
    QTest::newRow("ascii digits unmasked") << QByteArray("99") << Bytes("1818") << Bytes("0F0F") << true << false << 99;
    QTest::newRow("hex digits") << QByteArray("1A") << Bytes("1818") << QByteArray() << false << true << 26;
    // The whole text has to parse; the valid leading 1 is not kept.
    QTest::newRow("text that is no number") << QByteArray("1Z") << Bytes("1818") << QByteArray() << true << false << 0;
    // Hex 20 is 32, which would move the byte out of the word. Extraction ends there with what the
    // earlier bytes gave, unlike FF, which only skips its byte.
    QTest::newRow("shift of 32 or more stops") << Bytes("1122") << Bytes("1820") << QByteArray() << false << false << 0x11;
}

void TestLegacyDecoding::legacyShift()
{
    QFETCH(QByteArray, packet);
    QFETCH(QByteArray, shift);
    QFETCH(QByteArray, mask);
    QFETCH(bool, ascii);
    QFETCH(bool, hex);
    QFETCH(int, expected);
    QCOMPARE(LegacyDecoder::LegacyShift(packet, shift, mask, ascii, hex), expected);
    // The log check is tied to the start of the row's name, so renaming that row would silently
    // turn the check off.
    if (QByteArray(QTest::currentDataTag()).startsWith("shift of 32"))
        QCOMPARE(logged(QStringLiteral("Error in LegacyShift() byteShift=-1")), 1);
}

void TestLegacyDecoding::framing_data()
{
    QTest::addColumn<int>("packetLength");
    QTest::addColumn<QList<QByteArray>>("packets");
    QTest::addColumn<QStringList>("decoded");

    // As bytes these are C1 23 01 56 04, C2 89 07 BC 0A and 83 05 00 06 00. In decimal the
    // coordinates are 291,1110 and 1929,2748 and 5,6, the texts the rows expect.
    const QByteArray a = Packet(true, 1, 0x123, 0x456), b = Packet(true, 2, 0x789, 0xABC), c = Packet(false, 3, 5, 6);
    QTest::newRow("no framing: each packet alone") << 0 << QList<QByteArray>{a, b} << QStringList{"291,1110,1", "1929,2748,1"};
    // Without its first byte, a begins with 23, where bit 7 is clear, so the 1mask rejects it. The
    // next packet is judged afresh.
    QTest::newRow("no framing: out of step dropped") << 0 << QList<QByteArray>{a.mid(1), c}
                                                     << QStringList{"5,6,0"};
    QTest::newRow("two packets in one") << 5 << QList<QByteArray>{a + b} << QStringList{"291,1110,1", "1929,2748,1"};
    // The pieces hold 2, 2 and 1 + 1 bytes. The contact comes out with the fifth byte, and the
    // first byte of b stays pending without producing anything.
    QTest::newRow("one packet in three") << 5 << QList<QByteArray>{a.left(2), a.mid(2, 2), a.mid(4) + b.left(1)}
                                         << QStringList{"291,1110,1"};
    QTest::newRow("the pending byte begins the next") << 5 << QList<QByteArray>{a + b.left(1), b.mid(1)}
                                                      << QStringList{"291,1110,1", "1929,2748,1"};
    // A stray byte puts the first frame out of step: it is dropped with one byte more, and the
    // stream is in step again.
    QTest::newRow("realigned after a stray byte") << 5 << QList<QByteArray>{QByteArray(1, '\0') + a + b + c}
                                                  << QStringList{"1929,2748,1", "5,6,0"};
}

void TestLegacyDecoding::framing()
{
    QFETCH(int, packetLength);
    QFETCH(QList<QByteArray>, packets);
    QFETCH(QStringList, decoded);
    Rig rig(FiveByteController(packetLength));
    for (const QByteArray& packet : packets)
        rig.feed(kDevice, packet);
    QCOMPARE(Decoded(rig.out.contacts), decoded);
}

void TestLegacyDecoding::decodedFields()
{
    Rig rig(FiveByteController(0) + QStringList{"hid.is_hid=0", "protocol.preprocessor="});
    rig.feed(kDevice, Packet(true, 5, 100, 200));
    QCOMPARE(rig.out.contacts.size(), 1);
    const DataEvent& contact = rig.out.contacts.first();
    QCOMPARE(contact.stylus, 5u);
    QCOMPARE(contact.reportId, 0u);
    QCOMPARE(contact.reportIndex, 0);
    QCOMPARE(contact.rawZ, 0u);
    QCOMPARE(contact.digitiserType, 4);
    QCOMPARE(contact.statusValid, quint8(1));
    // The number 5 is extracted above, yet it is not flagged as valid; code that reads stylus from
    // a legacy contact can't rely on this flag being set.
    QCOMPARE(contact.stylusValid, quint8(0));
    QCOMPARE(contact.zValid, quint8(0));

    // Without a tip field every packet touches.
    Rig noTip(QStringList{"legacy.xshift=FF 18 10"});
    // The packet's own tip bit is clear, so the status of 1 comes from the lack of a tip setting
    // and not from the data.
    noTip.feed(kDevice, Packet(false, 0, 7, 0));
    QCOMPARE(Decoded(noTip.out.contacts), QStringList{"7,0,1"});
}

void TestLegacyDecoding::masksLongerThanThePacket()
{
    // A 1-bit required past the packet's end: the missing byte reads 0, so the packet fails.
    Rig required(FiveByteController(0) + QStringList{"legacy.0mask=00 00 00 00 00 00"});
    // The sixth byte of the 0mask lies past the packet but asks for no bit to be clear, so a mask
    // that is merely too long does not reject the packet.
    required.feed(kDevice, Packet(true, 0, 1, 2));
    QCOMPARE(required.out.contacts.size(), 1);
    execute(QStringLiteral("update vorn_setting set value = '80 00 00 00 00 01' where name = 'legacy.1mask' "
                           "and id_vorn_controller = ") + required.controllerId);
    // The row was changed directly in the database, so the flag has to be raised before the next
    // packet. If the former mask stayed in use, that packet would be accepted and the count would
    // reach 2.
    theMakeStale = true;
    required.feed(kDevice, Packet(true, 0, 1, 2));
    QCOMPARE(required.out.contacts.size(), 1);

    // Inversion past the end lengthens the packet with inverted zero bytes.
    Rig inverted(QStringList{"legacy.invertmask=00 00 00 00 00 5A", "legacy.xshift=FF FF FF FF FF 18"});
    // The sixth byte is 00 ^ 5A = 5A, and the five FF entries of xshift lead to exactly that byte.
    inverted.feed(kDevice, Packet(true, 0, 1, 2));
    QCOMPARE(inverted.out.contacts.size(), 1);
    QCOMPARE(inverted.out.contacts.first().rawX, 0x5A);
}

void TestLegacyDecoding::streamsKeptPerDevice()
{
    Rig rig(FiveByteController(5));
    // With one shared buffer, the first three bytes of a and two of b would form C1 0B 00 C2 15.
    // That passes the sync mask and would decode as 11,5570, so both the texts and the bind keys
    // are compared.
    const QByteArray a = Packet(true, 1, 11, 12), b = Packet(true, 2, 21, 22);
    rig.feed(QStringLiteral("/dev/ttyS0"), a.left(3));
    rig.feed(QStringLiteral("/dev/ttyS1"), b.left(2));
    rig.feed(QStringLiteral("/dev/ttyS0"), a.mid(3));
    rig.feed(QStringLiteral("/dev/ttyS1"), b.mid(2));
    QCOMPARE(Decoded(rig.out.contacts), (QStringList{"11,12,1", "21,22,1"}));
    QCOMPARE(rig.out.contacts.at(0).bindKey, QStringLiteral("/dev/ttyS0"));
    QCOMPARE(rig.out.contacts.at(1).bindKey, QStringLiteral("/dev/ttyS1"));
}

namespace {
// The 7-byte packet of the preprocessor decoded: x in bytes 3-4, y in bytes 5-6, touching when
// byte 1 is 0x05.
const QStringList kElo{"protocol.preprocessor=ELO2515",   "legacy.xshift=FF FF FF 18 10",
                       "legacy.yshift=FF FF FF FF FF 18 10", "legacy.tipshift=FF 18", "legacy.tipmask=00 01"};

// An ELO2515 report: its first byte, byte 4, x and y at their offsets, the rest filler.
QByteArray EloReport(quint8 first, int length, quint8 byte4, int xAt, int x, int yAt, int y)
{
    // The filler is not zero, so a coordinate read from a wrong offset shows up as a large value.
    // A negative xAt leaves out both coordinates; otherwise length has to exceed yAt + 1.
    QByteArray report(length, char(0x77));
    report[0] = char(first);
    if (length > 4)
        report[4] = char(byte4);
    if (xAt >= 0) {
        report[xAt] = char(x & 0xFF);
        report[xAt + 1] = char(x >> 8);
        report[yAt] = char(y & 0xFF);
        report[yAt + 1] = char(y >> 8);
    }
    return report;
}
}

void TestLegacyDecoding::elo2515_data()
{
    QTest::addColumn<QList<QByteArray>>("packets");
    QTest::addColumn<QStringList>("decoded");

    QTest::newRow("0x05: no touch") << QList<QByteArray>{EloReport(0x05, 6, 0, -1, 0, 0, 0)} << QStringList{"0,0,0"};
    // One packet fed yields at most one report. The 0x09 report uses up this turn, and the 0x05
    // report behind it stays pending, so not even its "0,0,0" appears.
    QTest::newRow("0x09: consumed, nothing decoded")
        << QList<QByteArray>{EloReport(0x09, 10, 0, -1, 0, 0, 0) + EloReport(0x05, 6, 0, -1, 0, 0, 0)}
        << QStringList();
    QTest::newRow("0x0D with bit 0 of byte 4") << QList<QByteArray>{EloReport(0x0D, 14, 0x01, 5, 300, 10, 400)}
                                              << QStringList{"300,400,1"};
    // Byte 4 holds the kind, and y moves with it while x stays at 5: offset 10 for kind 1, 14 for
    // kind 2 and 18 for kind 3.
    QTest::newRow("0x11 kind 1") << QList<QByteArray>{EloReport(0x11, 18, 1, 5, 301, 10, 401)} << QStringList{"301,401,1"};
    QTest::newRow("0x11 kind 2") << QList<QByteArray>{EloReport(0x11, 18, 2, 5, 302, 14, 402)} << QStringList{"302,402,1"};
    QTest::newRow("0x15 kind 2") << QList<QByteArray>{EloReport(0x15, 22, 2, 5, 303, 14, 403)} << QStringList{"303,403,1"};
    QTest::newRow("0x15 kind 3") << QList<QByteArray>{EloReport(0x15, 22, 3, 5, 304, 18, 404)} << QStringList{"304,404,1"};
    // Bytes that begin no known report are kept until 22 have come, then dropped one at a time.
    const QByteArray touch = EloReport(0x0D, 14, 0x01, 5, 305, 10, 405);
    // The first 15 bytes stay below 22 and are kept; the second packet makes 40. The zeros at the
    // end keep the count high enough: with one 0x42 left in front, 1 + 14 + 8 = 23 bytes are
    // pending, so it can still be dropped and the touch report reached.
    QTest::newRow("unknown start kept, then skipped")
        << QList<QByteArray>{QByteArray(15, char(0x42)), QByteArray(3, char(0x42)) + touch + QByteArray(8, '\0')}
        << QStringList{"305,405,1"};
    QTest::newRow("a report split over two packets") << QList<QByteArray>{touch.left(9), touch.mid(9)}
                                                    << QStringList{"305,405,1"};
}

void TestLegacyDecoding::elo2515()
{
    QFETCH(QList<QByteArray>, packets);
    QFETCH(QStringList, decoded);
    Rig rig(kElo);
    for (const QByteArray& packet : packets)
        rig.feed(kDevice, packet);
    QCOMPARE(Decoded(rig.out.contacts), decoded);
    // Raw-data clients see the packets as the device sent them.
    QCOMPARE(rig.out.raw.size(), packets.size());
    // A raw record holds at most 64 bytes, so the first packet of each row has to stay within
    // that.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rig.out.raw.first()._pe._rawEvent.data), packets.first().size()),
             packets.first());
}

void TestLegacyDecoding::elo2515KeepsBytesPerDevice()
{
    Rig rig(kElo);
    // Both reports are cut at byte 7, between x and y. Mixed into one buffer, the two first halves
    // would make a full 14-byte report that decodes as 1,375,1.
    const QByteArray one = EloReport(0x0D, 14, 0x01, 5, 1, 10, 2), two = EloReport(0x0D, 14, 0x01, 5, 3, 10, 4);
    rig.feed(QStringLiteral("elo.a"), one.left(7));
    rig.feed(QStringLiteral("elo.b"), two.left(7));
    rig.feed(QStringLiteral("elo.a"), one.mid(7));
    rig.feed(QStringLiteral("elo.b"), two.mid(7));
    QCOMPARE(Decoded(rig.out.contacts), (QStringList{"1,2,1", "3,4,1"}));
}

// A device that sends two reports a packet gets one decoded a packet: the rest must not pile up
// (nor delay a later touch by as many packets as have come).
void TestLegacyDecoding::elo2515PendingBytesAreBounded()
{
    Rig rig(kElo);
    const QByteArray noTouch = EloReport(0x05, 6, 0, -1, 0, 0, 0);
    // Each turn adds 12 bytes and uses 6, so without a limit 200 reports would be waiting at the
    // end.
    for (int i = 0; i < 200; ++i)
        rig.feed(kDevice, noTouch + noTouch);
    rig.feed(kDevice, EloReport(0x0D, 14, 0x01, 5, 306, 10, 406));
    // An empty packet adds no bytes but gives the decoder another turn at what is pending. The
    // limit of 100 turns lies below the 200 reports that could have piled up, so the touch is
    // found only if some of them were dropped.
    for (int i = 0; i < 100 && !Decoded(rig.out.contacts).contains(QStringLiteral("306,406,1")); ++i)
        rig.feed(kDevice, QByteArray());
    QVERIFY(Decoded(rig.out.contacts).contains(QStringLiteral("306,406,1")));
    QVERIFY(logged(QStringLiteral("pending bytes of ") + kDevice + QStringLiteral(" dropped")) >= 1);
}

void TestLegacyDecoding::misconfigurationIsRefused_data()
{
    QTest::addColumn<int>("packetLength");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("unknown preprocessor") << 0 << QStringList{"protocol.preprocessor=ELO9999"}
                                          << "Unknown protocol.preprocessor ELO9999";
    // Zero is a valid length that means no framing, so the refused values are a negative one and
    // one far too large to buffer.
    QTest::newRow("negative packet length") << -5 << QStringList() << "legacy.packet_length -5 is out of range";
    QTest::newRow("huge packet length") << 2000000000 << QStringList()
                                        << "legacy.packet_length 2000000000 is out of range";
}

void TestLegacyDecoding::misconfigurationIsRefused()
{
    QFETCH(int, packetLength);
    QFETCH(QStringList, settings);
    QFETCH(QString, logLine);
    Rig rig(FiveByteController(packetLength) + settings);
    // The packets are well formed and would decode under FiveByteController(0), so the lack of
    // contacts comes from the refused setting. The message may be logged once or for each packet;
    // either count is accepted.
    for (int i = 0; i < 3; ++i)
        rig.feed(kDevice, Packet(true, 0, 1, 2));
    QCOMPARE(rig.out.contacts.size(), 0);
    QVERIFY(logged(logLine) >= 1);
}

// Creates a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestLegacyDecoding)
#include "tst_legacydecoding.moc"
