// Descriptors from a broken or hostile device: refused with a reason, never read past their end.

#include "hidfixtures.h"
#include "vorn/hid/hidparser2.h"

#include <QCryptographicHash>
#include <QtTest>

using hidfixtures::BytesFromHex;

class TestHidBadDescriptors : public QObject
{
    Q_OBJECT

private slots:
    void rejected_data();
    void rejected();
    void accepted_data();
    void accepted();
};

namespace {

QString Repeat(const QString &hex, int times)
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts.append(hex);
    return parts.join(QLatin1Char(' '));
}

// Each call gives its own copy, so an overrun shows under the address sanitizer.
QByteArray Exact(const QString &hex)
{
    const QByteArray bytes = BytesFromHex(hex);
    return QByteArray(bytes.constData(), bytes.size());
}

} // namespace

void TestHidBadDescriptors::rejected_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<QString>("reason");

    const QString finger = QStringLiteral("05 0D 09 04 A1 01 85 01 09 22 A1 02 ");
    QTest::newRow("short item cut off") << Exact(QStringLiteral("05 0D 09 04 A1 01 26 FF"))
                                        << QStringLiteral("at byte 6: the item runs past the end");
    QTest::newRow("four-byte item cut off") << Exact(QStringLiteral("05 0D 27 FF FF"))
                                            << QStringLiteral("at byte 2: the item runs past the end");
    QTest::newRow("long item cut off") << Exact(QStringLiteral("05 0D FE 05 00 01 02"))
                                       << QStringLiteral("at byte 2: the item runs past the end");
    QTest::newRow("long item prefix only") << Exact(QStringLiteral("05 0D FE 01"))
                                           << QStringLiteral("at byte 2: the item runs past the end");
    QTest::newRow("report size 33") << Exact(finger + QStringLiteral("09 30 75 21 95 01 81 02"))
                                    << QStringLiteral("report size 33 is over 32 bits");
    QTest::newRow("negative report size") << Exact(finger + QStringLiteral("09 30 77 FF FF FF FF 95 01 81 02"))
                                          << QStringLiteral("report size 4294967295 is over 32 bits");
    QTest::newRow("report size too big for a feature")
        << Exact(QStringLiteral("05 0D 09 55 75 40 95 01 B1 02")) << QStringLiteral("report size 64");
    QTest::newRow("report count in the millions")
        << Exact(finger + QStringLiteral("09 42 75 01 97 00 00 10 00 81 02"))
        << QStringLiteral("report count 1048576 is over 12288 fields");
    QTest::newRow("report count one over") << Exact(QStringLiteral("09 30 75 01 96 01 30 81 02"))
                                           << QStringLiteral("report count 12289");
    QTest::newRow("collections too deep") << Exact(Repeat(QStringLiteral("A1 02"), 33))
                                          << QStringLiteral("at byte 64: collections are nested deeper than 32");
    // Two items of 4096 fields of 32 bits: the second one ends past 16384 bytes.
    QTest::newRow("report past its longest")
        << Exact(QStringLiteral("05 01 09 30 75 20 96 00 10 81 02 81 02"))
        << QStringLiteral("at byte 11: report 0 grows past 16384 bytes");
    // Feature items start again at bit 8, but the open contact keeps growing.
    QTest::newRow("contact past the longest report")
        << Exact(QStringLiteral("05 0D 09 22 A1 02 09 55 75 20 96 00 08 B1 02 B1 02 B1 02"))
        << QStringLiteral("at byte 17: report 0 grows past 16384 bytes");
}

void TestHidBadDescriptors::rejected()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(QString, reason);
    const HIDParser2 parser(1, descriptor);
    QVERIFY(parser.IsRejected());
    QVERIFY2(parser.Error().contains(reason), qPrintable(parser.Error()));
    // Nothing of a refused layout reaches the decoder.
    QVERIFY(parser.metrics.isEmpty());
    QVERIFY(!parser.HasSupportedReports());
    QCOMPARE(parser.ReportForMaxContacts(), 0);
    QCOMPARE(parser.GetDeviceSettingsAsV5Macro(), QString());
    QCOMPARE(parser.digest, QString::fromLatin1(QCryptographicHash::hash(descriptor, QCryptographicHash::Sha256).toBase64()));
    QCOMPARE(parser.interfaceNumber, 1);
    // A copy keeps the refusal.
    const HIDParser2 copy = parser;
    QCOMPARE(copy.Error(), parser.Error());
}

void TestHidBadDescriptors::accepted_data()
{
    QTest::addColumn<QByteArray>("descriptor");

    const QString finger = hidfixtures::SingleFinger().descriptor.toHex(' ');
    QTest::newRow("stray end collections") << Exact(QStringLiteral("C0 C0 ") + finger + QStringLiteral(" C0 C0"));
    QTest::newRow("complete long item") << Exact(QStringLiteral("FE 02 10 AA BB ") + finger);
    QTest::newRow("32 collections") << Exact(finger + QLatin1Char(' ') + Repeat(QStringLiteral("A1 02"), 32));
    QTest::newRow("12288 fields") << Exact(finger + QStringLiteral(" 85 07 09 30 75 01 96 00 30 81 02"));
}

// Unusual but well-formed: the single-finger layout comes through untouched.
void TestHidBadDescriptors::accepted()
{
    QFETCH(QByteArray, descriptor);
    const HIDParser2 parser(0, descriptor);
    QVERIFY2(!parser.IsRejected(), qPrintable(parser.Error()));
    const HIDParser2 reference(0, hidfixtures::SingleFinger().descriptor);
    QCOMPARE(parser.metrics.value(1).xStart, reference.metrics.value(1).xStart);
    QCOMPARE(parser.metrics.value(1).contactReportLength, reference.metrics.value(1).contactReportLength);
    QCOMPARE(parser.metrics.value(1).packetLength, reference.metrics.value(1).packetLength);
    QCOMPARE(parser.ReportForMaxContacts(), 2);
}

QTEST_APPLESS_MAIN(TestHidBadDescriptors)
#include "tst_hidbaddescriptors.moc"
