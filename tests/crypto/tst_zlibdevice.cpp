#include "testframework.h"

#include "evk/client/evkrequest.h"
#include "evk/evkcommon/zlibdevice.h"
#include "evk/evkcomms/commonsocket.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// "hello, gzip\n" as GNU gzip 1.12 writes it, once with -n and once with the file name "h.txt"
// and a time stamp in the header.
const QByteArray kPlain("hello, gzip\n");
const QByteArray kGnuGzip =
    QByteArray::fromHex("1f8b0800000000000203cb48cdc9c9d75148afca2ce00200861f82a40c000000");
const QByteArray kGnuGzipNamed =
    QByteArray::fromHex("1f8b080800e10b5e0003682e74787400cb48cdc9c9d75148afca2ce00200861f82a40c000000");

// Half random bytes, half a repeated text, so both stored and matched runs occur.
QByteArray sample(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (int i = 0; i < size; ++i)
        data[i] = (i / 4096) % 2 ? char(generator.bounded(256)) : "touch events "[i % 13];
    return data;
}

// A request that only carries a cancel text.
class IdleRequest : public EVKRequest
{
public:
    IdleRequest() : EVKRequest(nullptr, {}) {}
    void ForegroundThreadAction() override {}
    void BackgroundThreadAction() override {}
};

// A device that accepts only the first `room` bytes written to it.
class ShortDevice : public QIODevice
{
public:
    explicit ShortDevice(qint64 room) : theRoom(room) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        const qint64 taken = qMin(size, theRoom);
        theRoom -= taken;
        return taken == 0 && size > 0 ? -1 : taken;
    }

private:
    qint64 theRoom;
};

QByteArray compressed(const QByteArray& plain)
{
    QBuffer input;
    input.setData(plain);
    input.open(QIODevice::ReadOnly);
    QBuffer output;
    if (!CommonSocket::Compress(&input, &output))
        return QByteArray();
    return output.data();
}

// The decompressed bytes, and whether Uncompress reported success.
QPair<QByteArray, bool> uncompressed(const QByteArray& stream)
{
    QBuffer input;
    input.setData(stream);
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    const bool ok = CommonSocket::Uncompress(&input, &output);
    return {output.data(), ok};
}
}

class TestZlibDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestFramework::init(); }

    void deviceRoundTrip_data();
    void deviceRoundTrip();
    void deviceRefusesBothDirectionsAndWrongDevices();

    void compressRoundTrip_data();
    void compressRoundTrip();
    void compressWritesGzip();
    void compressThroughFiles();
    void uncompressReadsGnuGzip();
    void uncompressRejectsDamagedStreams_data();
    void uncompressRejectsDamagedStreams();
    void compressFailures();
    void uncompressFailsWhenTheOutputIsFull();
};

void TestZlibDevice::deviceRoundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("size");
    for (int format : {int(ZlibDevice::ZlibFormat), int(ZlibDevice::GzipFormat)}) {
        const char* name = format == ZlibDevice::GzipFormat ? "gzip" : "zlib";
        for (int size : {0, 1, 65499, 65500, 65501, 300000})
            QTest::addRow("%s %d", name, size) << format << size;
    }
}

void TestZlibDevice::deviceRoundTrip()
{
    QFETCH(int, format);
    QFETCH(int, size);
    const QByteArray plain = sample(size);

    QBuffer packed;
    {
        ZlibDevice writer(&packed);
        writer.setStreamFormat(ZlibDevice::StreamFormat(format));
        QVERIFY(writer.open(QIODevice::WriteOnly));
        // Uneven pieces and a flush in the middle must not change the result.
        QCOMPARE(writer.write(plain.left(size / 3)), qint64(size / 3));
        QVERIFY(writer.flush());
        QCOMPARE(writer.write(plain.mid(size / 3)), qint64(size - size / 3));
        writer.close();
        QVERIFY(!writer.failed());
        QVERIFY(!packed.isOpen()); // opened by the writer, closed by it
    }
    if (format == ZlibDevice::ZlibFormat) {
        // qUncompress takes zlib's format behind a 4-byte big-endian length.
        QByteArray withLength(4, '\0');
        qToBigEndian<quint32>(quint32(size), withLength.data());
        QCOMPARE(qUncompress(withLength + packed.data()), plain);
    }

    ZlibDevice reader(&packed);
    reader.setStreamFormat(ZlibDevice::StreamFormat(format));
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QByteArray back;
    while (!reader.atEnd()) {
        const QByteArray piece = reader.read(1000);
        QVERIFY(!piece.isEmpty() || reader.atEnd()); // an empty stream ends without a byte
        back += piece;
    }
    QVERIFY(!reader.failed());
    QCOMPARE(back.size(), plain.size());
    QVERIFY(back == plain);
}

void TestZlibDevice::deviceRefusesBothDirectionsAndWrongDevices()
{
    QBuffer buffer;
    ZlibDevice both(&buffer);
    QVERIFY(!both.open(QIODevice::ReadWrite));
    QVERIFY(!buffer.isOpen());

    buffer.open(QIODevice::ReadOnly);
    ZlibDevice writer(&buffer);
    QVERIFY(!writer.open(QIODevice::WriteOnly));
    QVERIFY(!writer.errorString().isEmpty());

    QFile missing(QStringLiteral("/nonexistent-folder/x.gz"));
    ZlibDevice onMissing(&missing);
    QVERIFY(!onMissing.open(QIODevice::ReadOnly));
}

void TestZlibDevice::compressRoundTrip_data()
{
    QTest::addColumn<int>("size");
    for (int size : {0, 1, 65535, 65536, 65537, 1 << 20})
        QTest::addRow("%d", size) << size;
}

void TestZlibDevice::compressRoundTrip()
{
    QFETCH(int, size);
    const QByteArray plain = sample(size);
    const QByteArray stream = compressed(plain);
    QVERIFY(!stream.isEmpty());
    const auto back = uncompressed(stream);
    QVERIFY(back.second);
    QVERIFY(back.first == plain);
}

void TestZlibDevice::compressWritesGzip()
{
    const QByteArray stream = compressed(kPlain);
    QVERIFY(stream.startsWith("\x1f\x8b\x08")); // gzip magic, deflate
    // The trailer: CRC-32 and the length, little-endian.
    QCOMPARE(qFromLittleEndian<quint32>(stream.constData() + stream.size() - 4), quint32(kPlain.size()));
    QCOMPARE(stream.right(8).left(4), kGnuGzip.right(8).left(4));
}

void TestZlibDevice::compressThroughFiles()
{
    QTemporaryDir folder;
    const QByteArray plain = sample(200000);
    QFile source(folder.filePath("source"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(plain);
    source.close();

    QVERIFY(source.open(QIODevice::ReadOnly));
    QFile packed(folder.filePath("packed.gz"));
    QVERIFY(CommonSocket::Compress(&source, &packed));
    QVERIFY(!packed.isOpen());

    QFile restored(folder.filePath("restored"));
    QVERIFY(restored.open(QIODevice::WriteOnly));
    QVERIFY(CommonSocket::Uncompress(&packed, &restored));
    restored.close();
    QVERIFY(TestFramework::readFile(restored.fileName()) == plain);
}

void TestZlibDevice::uncompressReadsGnuGzip()
{
    for (const QByteArray& stream : {kGnuGzip, kGnuGzipNamed}) {
        const auto back = uncompressed(stream);
        QVERIFY(back.second);
        QCOMPARE(back.first, kPlain);
    }
}

void TestZlibDevice::uncompressRejectsDamagedStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    const QByteArray good = compressed(sample(100000));
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x55);
    QByteArray badCrc = kGnuGzip;
    badCrc[badCrc.size() - 8] = char(badCrc[badCrc.size() - 8] ^ 1);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << kGnuGzip.left(10);
    QTest::newRow("cut in the body") << good.left(good.size() / 2);
    QTest::newRow("cut in the trailer") << good.left(good.size() - 3);
    QTest::newRow("byte changed in the body") << flipped;
    QTest::newRow("wrong checksum") << badCrc;
    QTest::newRow("not gzip") << QByteArray("plain text, not compressed at all");
    QTest::newRow("zlib, not gzip") << qCompress(kPlain).mid(4);
}

void TestZlibDevice::uncompressRejectsDamagedStreams()
{
    QFETCH(QByteArray, stream);
    QVERIFY(!uncompressed(stream).second);
}

void TestZlibDevice::compressFailures()
{
    QBuffer input;
    input.setData(sample(300000));

    // The output cannot be opened.
    input.open(QIODevice::ReadOnly);
    QFile unwritable(QStringLiteral("/nonexistent-folder/out.gz"));
    QVERIFY(!CommonSocket::Compress(&input, &unwritable));
    input.close();

    // The output stops taking bytes: in the middle, and only at the stream's end.
    for (qint64 room : {qint64(1000), qint64(compressed(input.data()).size() - 4)}) {
        input.open(QIODevice::ReadOnly);
        ShortDevice full(room);
        QVERIFY2(!CommonSocket::Compress(&input, &full), qPrintable(QString::number(room)));
        input.close();
    }

    // The request was cancelled.
    input.open(QIODevice::ReadOnly);
    IdleRequest request;
    request.theCancelText = QStringLiteral("Cancelled by user");
    QBuffer output;
    QVERIFY(!CommonSocket::Compress(&input, &output, &request));
}

void TestZlibDevice::uncompressFailsWhenTheOutputIsFull()
{
    QBuffer input;
    input.setData(compressed(sample(100000)));
    ShortDevice full(5000);
    full.open(QIODevice::WriteOnly);
    QVERIFY(!CommonSocket::Uncompress(&input, &full));
}

QTEST_GUILESS_MAIN(TestZlibDevice)
#include "tst_zlibdevice.moc"
