/*
 * Checks the block cipher against published vectors and then the encrypted stream format built on
 * it, both in one go with BlowFishZ() and piece by piece with the line functions. The helper
 * blowfishZ() runs a stream between memory buffers and collects result, output and printed text;
 * encrypted() and withFinalBlock() build good and damaged streams from it. Other tests decrypt
 * such streams with the bare cipher to look at marker, padding and count. The default password
 * "touch" links these parts: the tests that use the bare cipher on default streams repeat it as
 * the key.
 */
#include "outputcapture.h"
#include "testframework.h"

#include "evk/evkcommon/blowfishz.h"
#include "evk/evkcommon/cblowfish.h"
#include "evk/evkcommon/evkerror.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The first message stands for a marker block that doesn't decrypt to the marker, the second for a
// stream that is cut, badly padded or not decompressible. Both are compared to the byte, line
// break included.
const QByteArray kWrongPassword("Failed. Incorrect password?\n");
const QByteArray kDamaged("Failed. Damaged or incomplete stream.\n");

// The length comes from the array, so a key may contain zero bytes, as the longer keys of the
// length table do. An empty key makes the constructor throw. The chain matters for CBC and CFB.
CBlowFish cipherFor(QByteArray key, const SBlock& chain = SBlock())
{
    return CBlowFish(reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()), chain);
}

// data() detaches the array first. A test can therefore copy a QByteArray, encrypt the copy in
// place and still compare with the untouched original.
unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

// The seed depends on the size alone, so two calls with one size give the same bytes. Every third
// byte is "v", which gives the compressor something to work on.
QByteArray sample(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(quint32(size) + 7);
    for (int i = 0; i < size; ++i)
        data[i] = i % 3 ? char(generator.bounded(256)) : 'v';
    return data;
}

struct Run
{
    bool result = false;
    QByteArray output;
    QByteArray printed;
};

// Exceptions from BlowFishZ() pass through to the caller, so this serves for runs that are meant
// to return, be it true or false. The tests for thrown errors call BlowFishZ() directly.
Run blowfishZ(bool encrypt, const QString& password, const QByteArray& input, bool compress)
{
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    Run run;
    // Starts after the buffers are set up, so that the captured text is that of the one call
    // below.
    OutputCapture capture;
    run.result = BlowFishZ(encrypt, password, &in, &out, compress);
    run.printed = capture.text();
    run.output = out.data();
    return run;
}

QByteArray encrypted(const QByteArray& plain, bool compress, const QString& password = QStringLiteral("touch"))
{
    return blowfishZ(true, password, plain, compress).output;
}

// A stream of the right layout whose final block the test writes itself, so the count and padding
// can be wrong.
QByteArray withFinalBlock(const QString& password, const QByteArray& body, QByteArray last)
{
    // The body must be a multiple of 8 bytes long. Its stream then ends in a block of padding
    // alone, which is cut off and replaced; with a shorter tail, data bytes would go with it. The
    // new block must have 8 bytes and can be encrypted on its own because the blocks of a stream
    // aren't chained. Keying with the UTF-8 bytes matches BlowFishZ() for ASCII passwords.
    const QByteArray stream = encrypted(body, false, password);
    CBlowFish cipher = cipherFor(password.toUtf8());
    cipher.Encrypt(bytes(last), 8);
    return stream.left(stream.size() - 8) + last;
}
}

class TestBlowfish : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestFramework::init(); }

    void ecbVectors_data();
    void ecbVectors();
    void variableKeyLengthVectors_data();
    void variableKeyLengthVectors();
    void chainedModes();
    void lengthErrors();

    void streamRoundTrip_data();
    void streamRoundTrip();
    void streamLayout();
    void wrongPassword_data();
    void wrongPassword();
    void damagedStreams_data();
    void damagedStreams();
    void passwordKeying();
    void streamFileErrors();

    void incrementalStream();
    void incrementalDamage();
    void fileHash();
};

// The published Blowfish ECB test vectors (key, plaintext, ciphertext).
void TestBlowfish::ecbVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    const char* table[][3] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
        {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
        {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
        {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
        {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
        {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
        {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
        {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
        {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
        {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
        {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
        {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
        {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
        {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
        {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
        {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
        {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
        {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
        {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
        {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
        {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    };
    for (const auto& row : table)
        QTest::addRow("key %s", row[0]) << QByteArray::fromHex(row[0]) << QByteArray::fromHex(row[1])
                                        << QByteArray::fromHex(row[2]);
}

void TestBlowfish::ecbVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    const CBlowFish blowfish = cipherFor(key);

    QByteArray buffer = plain;
    blowfish.Encrypt(bytes(buffer), 8, CBlowFish::ECB);
    QCOMPARE(buffer.toHex().toUpper(), cipher.toHex().toUpper());
    blowfish.Decrypt(bytes(buffer), 8, CBlowFish::ECB);
    QCOMPARE(buffer, plain);

    // The block form agrees, with the halves read big-endian.
    SBlock block(qFromBigEndian<quint32>(plain.constData()), qFromBigEndian<quint32>(plain.constData() + 4));
    blowfish.Encrypt(block);
    QCOMPARE(block.left, qFromBigEndian<quint32>(cipher.constData()));
    QCOMPARE(block.right, qFromBigEndian<quint32>(cipher.constData() + 4));
}

// The published key-length table: prefixes of one 24-byte key, the same plaintext.
void TestBlowfish::variableKeyLengthVectors_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("cipher");
    const char* ciphers[] = {
        "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05", "B39E44481BDB1E6E",
        "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0",
        "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
        "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
        "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
    };
    // The entry at index length - 1 belongs to the prefix of that length; the table has 24
    // entries, one for each pass.
    for (int length = 1; length <= 24; ++length)
        QTest::addRow("%d bytes", length) << length << QByteArray::fromHex(ciphers[length - 1]);
}

void TestBlowfish::variableKeyLengthVectors()
{
    QFETCH(int, length);
    QFETCH(QByteArray, cipher);
    const QByteArray key = QByteArray::fromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677").left(length);
    QByteArray buffer = QByteArray::fromHex("FEDCBA9876543210");
    // No mode is given, so matching the ECB table also pins ECB as the default.
    cipherFor(key).Encrypt(bytes(buffer), 8);
    QCOMPARE(buffer.toHex().toUpper(), cipher.toHex().toUpper());
}

void TestBlowfish::chainedModes()
{
    // The published CBC and CFB-64 example: a 16-byte key, an initial vector and a 29-byte text
    // (its closing NUL included), zero-padded to 32 bytes for CBC.
    const QByteArray key = QByteArray::fromHex("0123456789ABCDEFF0E1D2C3B4A59687");
    const SBlock chain(0xFEDCBA98, 0x76543210);
    const QByteArray text = QByteArray("7654321 Now is the time for ", 29);
    const CBlowFish blowfish = cipherFor(key, chain);

    // 29 + 3 = 32 bytes, four whole blocks; the cipher refuses a length that isn't a multiple of
    // 8.
    QByteArray cbc = text + QByteArray(3, '\0');
    blowfish.Encrypt(bytes(cbc), 32, CBlowFish::CBC);
    QCOMPARE(cbc.toHex().toUpper(), QByteArray("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC"));
    // The chain starts afresh with every call.
    QByteArray again = text + QByteArray(3, '\0');
    blowfish.Encrypt(bytes(again), 32, CBlowFish::CBC);
    QCOMPARE(again, cbc);
    blowfish.Decrypt(bytes(cbc), 32, CBlowFish::CBC);
    QCOMPARE(cbc, text + QByteArray(3, '\0'));

    // For the same reason CFB gets the first 24 bytes and not all 29, although the mode itself
    // could end inside a block.
    QByteArray cfb = text.left(24);
    blowfish.Encrypt(bytes(cfb), 24, CBlowFish::CFB);
    QCOMPARE(cfb.toHex().toUpper(), QByteArray("E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200"));
    QByteArray out(24, '\0');
    // The form with separate input and output; the calls above work in place.
    blowfish.Decrypt(bytes(cfb), bytes(out), 24, CBlowFish::CFB);
    QCOMPARE(out, text.left(24));

    // An unknown mode is ECB.
    QByteArray ecb = text.left(8);
    QByteArray unknown = text.left(8);
    blowfish.Encrypt(bytes(ecb), 8, CBlowFish::ECB);
    blowfish.Encrypt(bytes(unknown), 8, 7);
    QCOMPARE(unknown, ecb);
}

void TestBlowfish::lengthErrors()
{
    // The cipher throws plain C strings, not exception objects. The lambda turns such a throw into
    // its text and gives an empty string when nothing was thrown; anything else thrown passes
    // through.
    auto thrown = [](const std::function<void()>& step) -> QString {
        try {
            step();
        } catch (const char* text) {
            return QString::fromLatin1(text);
        }
        return QString();
    };
    QCOMPARE(thrown([] { cipherFor(QByteArray()); }), QString("Incorrect key length"));
    // The devices are null, so the password has to be checked before either is touched.
    QCOMPARE(thrown([] { BlowFishZ(true, QString(), nullptr, nullptr, false); }), QString("Incorrect key length"));

    const CBlowFish blowfish = cipherFor("key");
    // Zero is refused like 7 and 9, although it is a multiple of 8.
    for (int length : {0, 7, 9}) {
        QByteArray buffer(16, 'x');
        for (int mode : {0, 1, 2}) {
            QCOMPARE(thrown([&] { blowfish.Encrypt(bytes(buffer), size_t(length), mode); }),
                     QString("Incorrect buffer length"));
            QCOMPARE(thrown([&] { blowfish.Decrypt(bytes(buffer), size_t(length), mode); }),
                     QString("Incorrect buffer length"));
        }
        // A refused call must not have started: with length 9, encrypting the first block before
        // noticing the odd byte would show up here.
        QCOMPARE(buffer, QByteArray(16, 'x'));
    }

    // Only the first 56 key bytes count.
    const QByteArray longKey = sample(60);
    QByteArray a(8, 'p'), b(8, 'p'), c(8, 'p');
    cipherFor(longKey).Encrypt(bytes(a), 8);
    cipherFor(longKey.left(56)).Encrypt(bytes(b), 8);
    cipherFor(longKey.left(55)).Encrypt(bytes(c), 8);
    QCOMPARE(a, b);
    QVERIFY(a != c);
}

void TestBlowfish::streamRoundTrip_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("compress");
    // The sizes lie on and around a block boundary, where the padding changes, with a mebibyte to
    // go beyond small inputs.
    for (bool compress : {false, true}) {
        for (int size : {0, 1, 7, 8, 9, 1 << 20})
            QTest::addRow("%d%s", size, compress ? " compressed" : "") << size << compress;
    }
}

void TestBlowfish::streamRoundTrip()
{
    QFETCH(int, size);
    QFETCH(bool, compress);
    const QByteArray plain = sample(size);

    const Run encrypt = blowfishZ(true, QStringLiteral("s3cret pass"), plain, compress);
    QVERIFY(encrypt.result);
    QCOMPARE(encrypt.output.size() % 8, 0);
    // Uncompressed sizes can be predicted: 7 bytes give 15 / 8 * 8 + 8 = 16, and 8 bytes give 16 /
    // 8 * 8 + 8 = 24. Empty input gives an empty stream without a marker, which must decrypt to
    // nothing and count as a success.
    if (!compress) {
        // The marker and the data, rounded up to a whole block, always at least one byte more.
        QCOMPARE(encrypt.output.size(), size == 0 ? 0 : (size + 8) / 8 * 8 + 8);
    } else if (size == (1 << 20)) {
        QVERIFY(encrypt.output.size() < size); // a third of the sample is one letter
    }

    const Run decrypt = blowfishZ(false, QStringLiteral("s3cret pass"), encrypt.output, compress);
    QVERIFY(decrypt.result);
    QCOMPARE(decrypt.printed, QByteArray());
    QCOMPARE(decrypt.output.size(), plain.size());
    // QVERIFY tells no more than that the data differ, so the sizes are compared first.
    QVERIFY(decrypt.output == plain);
}

void TestBlowfish::streamLayout()
{
    // 5 bytes: the marker block, then the 5 bytes, 2 marker bytes and the count 5.
    const QByteArray stream = encrypted("abcde", false);
    QCOMPARE(stream.size(), 16);
    QByteArray plain = stream;
    cipherFor("touch").Decrypt(bytes(plain), 16);
    // The marker is taken from the stream itself and used to predict the padding, so the test
    // doesn't spell out its value.
    const QByteArray marker = plain.left(8);
    QCOMPARE(plain.mid(8), QByteArray("abcde") + marker.left(2) + '\x05');

    // 8 bytes: a third block of 7 marker bytes and a zero count.
    QByteArray eight = encrypted("abcdefgh", false);
    QCOMPARE(eight.size(), 24);
    cipherFor("touch").Decrypt(bytes(eight), 24);
    QCOMPARE(eight, marker + "abcdefgh" + marker.left(7) + '\0');

    // The same marker whatever the password.
    QByteArray other = encrypted("x", false, QStringLiteral("another password"));
    cipherFor("another password").Decrypt(bytes(other), 16);
    QCOMPARE(other.left(8), marker);
}

void TestBlowfish::wrongPassword_data()
{
    QTest::addColumn<bool>("compress");
    QTest::newRow("plain") << false;
    QTest::newRow("compressed") << true;
}

// The passwords differ in the case of one letter. The marker has to be checked before anything is
// written, as the output must stay empty, also when decompression comes after it.
void TestBlowfish::wrongPassword()
{
    QFETCH(bool, compress);
    const QByteArray stream = encrypted(sample(5000), compress);
    const Run run = blowfishZ(false, QStringLiteral("Touch"), stream, compress);
    QVERIFY(!run.result);
    QCOMPARE(run.output, QByteArray());
    QCOMPARE(run.printed, kWrongPassword);
}

void TestBlowfish::damagedStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("compress");
    // 5000 bytes are exactly 625 blocks, so with the marker block and the padding block the stream
    // has 627 blocks or 5016 bytes.
    const QByteArray good = encrypted(sample(5000), false);
    const QByteArray goodPacked = encrypted(sample(5000), true);
    // Decrypted here so that the rows below can build padding that is right except for the one
    // thing they test.
    QByteArray marker = good.left(8);
    cipherFor("touch").Decrypt(bytes(marker), 8);

    QTest::newRow("shorter than a block") << good.left(5) << false;
    // The marker is correct, but no block with a count follows. This is damage, unlike a stream
    // without any bytes.
    QTest::newRow("marker block only") << good.left(8) << false;
    QTest::newRow("cut inside a block") << good.left(good.size() - 3) << false;
    // What is now the last block holds sample data, which doesn't read as marker bytes and a
    // count.
    QTest::newRow("last block dropped") << good.left(good.size() - 8) << false;
    // Valid counts are 0 to 7. A count of 8 would mean a block with no room for the count itself.
    QTest::newRow("count byte 8") << withFinalBlock("touch", "abcdefgh", "abcdefg\x08") << false;
    // The seven bytes in front are proper marker bytes, so the count of 200 (0xC8) alone makes
    // this block wrong.
    QTest::newRow("count byte 200") << withFinalBlock("touch", "abcdefgh", marker.left(7) + '\xC8') << false;
    // The count 2 is valid, and the five bytes between the data and the count are the ones that
    // must match the marker.
    QTest::newRow("padding is not the marker") << withFinalBlock("touch", "abcdefgh", "ab" + QByteArray(5, 'z') + '\x02')
                                               << false;
    QTest::newRow("compressed, cut inside a block") << goodPacked.left(goodPacked.size() - 5) << true;
    // 16 bytes are two whole blocks, so the length alone doesn't give the cut away.
    QTest::newRow("compressed, blocks dropped") << goodPacked.left(goodPacked.size() - 16) << true;
    // A well-formed encryption of bytes that are not a complete gzip stream.
    QTest::newRow("compressed, not gzip inside") << encrypted(sample(100), false) << true;
}

// The result and the message are pinned, the output is not: a caller must not conclude from false
// that nothing was written.
void TestBlowfish::damagedStreams()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, compress);
    const Run run = blowfishZ(false, QStringLiteral("touch"), stream, compress);
    QVERIFY(!run.result);
    QCOMPARE(run.printed, kDamaged);
}

void TestBlowfish::passwordKeying()
{
    // The key is as many UTF-8 bytes as the password has UTF-16 units: "é" (C3 A9) keys with C3,
    // as does "Ã" (C3 83).
    const QByteArray plain = sample(100);
    const QByteArray stream = encrypted(plain, false, QString::fromUtf8("é"));
    const Run sameKey = blowfishZ(false, QString::fromUtf8("Ã"), stream, false);
    QVERIFY(sameKey.result);
    QCOMPARE(sameKey.output, plain);
    QByteArray raw = stream;
    // Decrypts with the one byte C3 as the whole key. The data begins at byte 8, behind the marker
    // block.
    cipherFor("\xC3").Decrypt(bytes(raw), size_t(raw.size()));
    QCOMPARE(raw.mid(8, plain.size()), plain);

    // A 60-character password keys with its first 56 bytes.
    const QString longPassword = QString(60, QLatin1Char('k')).replace(57, 3, QStringLiteral("xyz"));
    const Run prefix = blowfishZ(false, longPassword.left(56), encrypted(plain, true, longPassword), true);
    QVERIFY(prefix.result);
    QCOMPARE(prefix.output, plain);
}

void TestBlowfish::streamFileErrors()
{
    // The output takes nothing: a framework error, not a silent success.
    QBuffer in;
    in.setData(sample(3000));
    in.open(QIODevice::ReadOnly);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    for (bool compress : {false, true}) {
        // The first pass has read the input; without going back the second would have nothing left
        // to encrypt.
        in.seek(0);
        bool thrown = false;
        try {
            // Qt Test fails if an announced warning doesn't come, so this also shows that a write
            // was tried. One announcement covers one message, hence one in each pass.
            QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
            BlowFishZ(true, QStringLiteral("touch"), &in, &readOnly, compress);
        } catch (const EVKError& error) {
            thrown = error == "File error";
        }
        QVERIFY(thrown);
    }
}

void TestBlowfish::incrementalStream()
{
    CBlowFish cipher = cipherFor("line key");
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    // The three calls form one stream and the last argument ends it. The second line is split
    // between two calls to show that the pieces leave no trace in the result.
    BlowFishEncryptZ(cipher, "first line\nsec", &file, false);
    BlowFishEncryptZ(cipher, "ond line\n", &file, false);
    BlowFishEncryptZ(cipher, "no line end", &file, true);
    file.close();

    // Encrypted first, then one zlib stream: unwrapped it is a stream of the whole-stream form.
    QByteArray withLength(4, '\0');
    qToBigEndian<quint32>(1u << 20, withLength.data());
    const QByteArray inner = qUncompress(withLength + file.data());
    // Read without compression, as the compression has just been undone. BlowFishZ() nests the
    // other way round, with the compressed data inside the encryption.
    const Run whole = blowfishZ(false, QStringLiteral("line key"), inner, false);
    QVERIFY(whole.result);
    QCOMPARE(whole.output, QByteArray("first line\nsecond line\nno line end"));

    file.open(QIODevice::ReadOnly);
    // The first pass reads one line and resets in the middle of the stream; the second must get
    // that same line again and then go on to the end.
    for (int pass = 0; pass < 2; ++pass) {
        QByteArray line;
        QVERIFY(BlowFishDecryptLineZ(cipher, line, &file));
        QCOMPARE(line, QByteArray("first line\n"));
        if (pass == 0) {
            BlowFishDecryptReset(&file); // starts again from the beginning
            continue;
        }
        QVERIFY(BlowFishDecryptLineZ(cipher, line, &file));
        QCOMPARE(line, QByteArray("second line\n"));
        // The last line has no line end, so the call returns false and still hands over the text.
        // A reader that stops at false without looking at line loses it.
        QVERIFY(!BlowFishDecryptLineZ(cipher, line, &file));
        QCOMPARE(line, QByteArray("no line end"));
    }

    // A wrong key stops at the marker.
    file.seek(0);
    CBlowFish wrong = cipherFor("other key");
    // The old contents must be cleared even when nothing could be read, or a caller would take
    // them for the unfinished last line.
    QByteArray line = "stale";
    OutputCapture capture;
    QVERIFY(!BlowFishDecryptLineZ(wrong, line, &file));
    QCOMPARE(capture.text(), kWrongPassword);
    QCOMPARE(line, QByteArray());
}

void TestBlowfish::incrementalDamage()
{
    CBlowFish cipher = cipherFor("line key");
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    BlowFishEncryptZ(cipher, QByteArray("one\n") + sample(3000), &file, true);
    file.close();

    // A zlib stream ends in a checksum of four bytes, so taking six away also cuts into the packed
    // data.
    const QByteArray truncated = file.data().left(file.data().size() - 6);
    QBuffer damaged;
    damaged.setData(truncated);
    damaged.open(QIODevice::ReadOnly);
    QByteArray line;
    OutputCapture capture;
    // The damage lies at the end and shows when the reading gets there; the lines before it are
    // still delivered.
    QVERIFY(BlowFishDecryptLineZ(cipher, line, &damaged));
    QCOMPARE(line, QByteArray("one\n"));
    while (BlowFishDecryptLineZ(cipher, line, &damaged)) {
    }
    // After damage the unfinished rest is dropped, whereas an undamaged stream hands over its last
    // piece together with false. The printed message is what tells damage from a normal end.
    QCOMPARE(line, QByteArray());
    QVERIFY(capture.text().endsWith(kDamaged));
}

void TestBlowfish::fileHash()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("abc");
    QVERIFY(TestFramework::writeFile(path, "abc"));
    // The well-known SHA-1 test value for "abc", 20 bytes or 40 hex digits.
    QCOMPARE(GetFileHash(path).toHex(), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    // A file that can't be opened gives an empty array and no exception, so callers must check for
    // it before comparing two hashes: two missing files would look equal.
    QCOMPARE(GetFileHash(folder.filePath("missing")), QByteArray());
}

QTEST_GUILESS_MAIN(TestBlowfish)
#include "tst_blowfish.moc"
