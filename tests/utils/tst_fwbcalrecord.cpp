// The EEPROM calibration record as pure functions: the images of 0, 4 and 25 points with their
// check bytes, the fields kept to their low bits, and the checks a record read back must pass.

#include "appkit/eepromcal/fwbcalrecord.h"

#include <QtTest>

namespace {
QByteArray Stored(const FwbcalRecord& record, int points)
{
    // The length comes from the point count: 26 bytes, then 4 for each point, so 4 points give 42.
    // A count above 25 would ask for more than the 25 point slots.
    return QByteArray(reinterpret_cast<const char*>(record.data()), FwbcalStoredLength(points));
}

// Each y, from 60000 down to 36000, is above 32767, so the longest image also covers 16-bit values
// with the top bit set. The last point is (24000, 36000).
QList<QPoint> TwentyFivePoints()
{
    QList<QPoint> points;
    for (int i = 0; i < 25; ++i)
        points << QPoint(i * 1000, 60000 - i * 1000);
    return points;
}
}

// Puts the type in Qt's meta-type system, through which addColumn and QFETCH carry it. The macro
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(FwbcalCalibration)
Q_DECLARE_METATYPE(FwbcalStatus)

class TestFwbcalRecord : public QObject
{
    Q_OBJECT
private slots:
    void images_data();
    void images();
    void fieldsKeepTheirLowBits();
    void checks_data();
    void checks();
    void slotsBeyondTheCountAreNotRead();
};

void TestFwbcalRecord::images_data()
{
    QTest::addColumn<FwbcalCalibration>("calibration");
    QTest::addColumn<QByteArray>("image");

    QTest::newRow("no points: 26 bytes") << FwbcalCalibration{10, 90, {}}
                                         << QByteArray::fromHex("0003825a000a0000000000000000000000000000000000000000");
    // Points start at byte 26, x before y, low byte first: 40000 is 0x9C40 and is stored as 40 9c,
    // -5 as fb ff. Both -1 and 65535 become ff ff, so a stored record cannot tell them apart.
    QTest::newRow("4 points: 42 bytes")
        << FwbcalCalibration{5, 270, {{100, 200}, {40000, -5}, {-1, 0}, {65535, 3}}}
        << QByteArray::fromHex("0403a50e00050000000000000000000000000000000000000000"
                               "6400c800409cfbffffff0000ffff0300");
    QTest::newRow("25 points: 126 bytes")
        << FwbcalCalibration{20, 0, TwentyFivePoints()}
        << QByteArray::fromHex("19033000001400000000000000000000000000000000000000000000"
                               "60eae80378e6d00790e2b80ba8dea00fc0da8813d8d67017f0d2581b08cf401f20cb"
                               "282338c7102750c3f82a68bfe02e80bbc83298b7b036b0b3983ac8af803ee0ab6842"
                               "f8a7504610a4384a28a0204e409c08525898f0557094d8598890c05da08c");
}

void TestFwbcalRecord::images()
{
    QFETCH(FwbcalCalibration, calibration);
    QFETCH(QByteArray, image);
    const FwbcalRecord record = FwbcalPack(calibration);
    QCOMPARE(Stored(record, calibration.points.size()).toHex(), image.toHex());
    // What is not stored is zero, and the record passes its own checks.
    QVERIFY(std::all_of(record.begin() + image.size(), record.end(), [](unsigned char b) { return b == 0; }));
    QCOMPARE(FwbcalVerify(record), FwbcalStatus::Ok);
}

void TestFwbcalRecord::fieldsKeepTheirLowBits()
{
    // The margin 300 is 0x12C and keeps 0x2C, which is 44; the rotation 270 is 0x10E and keeps
    // 0x0E, which is 14. Coordinates keep 16 bits and come back signed: 40000 - 65536 = -25536 and
    // 70000 - 65536 = 4464.
    const FwbcalRecord record = FwbcalPack({300, 270, {{40000, -40000}, {-1, 70000}}});
    const FwbcalCalibration back = FwbcalUnpack(record);
    QCOMPARE(back.rotation, 14);
    QCOMPARE(back.margin, 44);
    QCOMPARE(back.points, (QList<QPoint>{{-25536, 25536}, {-1, 4464}}));
}

void TestFwbcalRecord::checks_data()
{
    // A byte of a packed record changed, and the check byte made to match it or not.
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<FwbcalStatus>("status");

    // Byte 5 is the margin, already 5 in the packed record, so this row changes nothing.
    QTest::newRow("as packed") << 5 << 5 << false << FwbcalStatus::Ok;
    QTest::newRow("count 26") << 0 << 26 << true << FwbcalStatus::ContentError;
    // The check byte is left unmatched here, yet the status is ContentError: a count out of range
    // is reported ahead of a wrong checksum.
    QTest::newRow("erased") << 0 << 0xFF << false << FwbcalStatus::ContentError;
    QTest::newRow("a changed point") << 26 << 0x65 << false << FwbcalStatus::ChecksumError;
    QTest::newRow("a changed check byte") << 2 << 0x00 << false << FwbcalStatus::ChecksumError;
    QTest::newRow("a reserved byte counts") << 4 << 1 << false << FwbcalStatus::ChecksumError;
    QTest::newRow("a reserved byte, matched") << 4 << 1 << true << FwbcalStatus::Ok;
    // The check byte is matched so that the schema number is the only thing left to object to.
    QTest::newRow("another schema") << 1 << 4 << true << FwbcalStatus::SchemaError;
}

void TestFwbcalRecord::checks()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(bool, matched);
    QFETCH(FwbcalStatus, status);
    FwbcalRecord record = FwbcalPack({5, 270, {{100, 200}, {300, 400}}});
    record[size_t(offset)] = uchar(value);
    if (matched)
        record[2] = FwbcalCheckByte(record);
    QCOMPARE(FwbcalVerify(record), status);
}

void TestFwbcalRecord::slotsBeyondTheCountAreNotRead()
{
    // A controller's bytes past the stored points (left by an older, longer record).
    FwbcalRecord record = FwbcalPack({5, 0, {{100, 200}}});
    // One point ends the stored part at byte 29. Byte 30 is the first one past it, and 125 is the
    // last byte of the 25th slot.
    record[30] = 0x12;
    record[125] = 0x34;
    QCOMPARE(FwbcalVerify(record), FwbcalStatus::Ok);
    FwbcalClearUnusedPoints(record);
    QCOMPARE(record[30], uchar(0));
    QCOMPARE(FwbcalUnpack(record).points, (QList<QPoint>{{100, 200}}));
}

QTEST_APPLESS_MAIN(TestFwbcalRecord)
#include "tst_fwbcalrecord.moc"
