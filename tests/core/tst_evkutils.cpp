/*
 * Checks the framework's small helpers one at a time: path, XML, base64 and decimal text, string
 * vectors, file modes, folder trees and pixmap strips. Most text helpers are fed from rows in a
 * _data function, with the expected value beside the input. The file tests build their trees in a
 * temporary folder of their own through makeFile() and look at the result with modeOf() or plain
 * Qt calls, so the functions under test don't vouch for themselves. The tests share no data and
 * can run in any order after initTestCase().
 */
#include "testframework.h"

#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkfileutils.h"
#include "evk/client/evkpixmaps.h"
#include "evk/evkcommon/evkutils.h"
#include "evk/evkcommon/machineaddressx.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Strings = std::vector<QString>;

namespace {
// Returns the nine permission bits, without the file type. A failed stat() gives 0, which can't be
// told from a file with mode 000.
mode_t modeOf(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 0777) : 0;
}

// The mode is set after writing, so that neither the umask nor a read-only mode gets in the way.
// Callers pass paths in folders that don't exist yet and rely on writeFile() to create them.
bool makeFile(const QString& path, mode_t mode)
{
    return TestFramework::writeFile(path, "x") && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
}

class TestEVKUtils : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestFramework::init(); }

    void normalizePath_data();
    void normalizePath();
    void encodeXmlTag_data();
    void encodeXmlTag();
    void tokenise_data();
    void tokenise();
    void strictBase64_data();
    void strictBase64();
    void base64Text();
    void decimalText();
    void strings();
    void months();
    void removeVectorEntries();
    void machineAddress();

    void writeBits_data();
    void writeBits();
    void removeTree();
    void removeTreeLeavesLinkedFoldersAlone();
    void copyTree();
    void pixmapStrips();
    void sleep();
};

// The result is lower case, with one kind of separator, no trailing separator and no repeated
// ones. A pair at the very start is the exception, as it marks a network path, so three leading
// slashes shrink to two and not to one.
void TestEVKUtils::normalizePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("backslashes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("windows path") << "C:\\Dir\\Sub\\" << false << "c:/dir/sub";
    QTest::newRow("three slashes become two") << "///x" << false << "//x";
    // The root loses its only slash as a trailing one, so it can't be told from an empty path
    // afterwards.
    QTest::newRow("single slash") << "/" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("network path keeps its pair") << "//server//share/" << true << "\\\\server\\share";
    QTest::newRow("backslash form of a unix path") << "/Users/A/" << true << "\\users\\a";
    QTest::newRow("backslash empty") << "" << true << "";
}

void TestEVKUtils::normalizePath()
{
    QFETCH(QString, path);
    QFETCH(bool, backslashes);
    QFETCH(QString, expected);
    QCOMPARE(NormalizePath(path, backslashes), expected);
    // The short forms must agree with the two-argument form: NormalizePath() alone gives slashes,
    // NormalizePathWin() backslashes.
    QCOMPARE(backslashes ? NormalizePathWin(path) : NormalizePath(path), expected);
}

// Letters and digits of any script stay, and each other character becomes one underscore. An XML
// name can't begin with a digit, so a leading one gets an underscore in front and is itself kept:
// "1abc" gives "_1abc", one character longer. Empty text stays empty.
void TestEVKUtils::encodeXmlTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");
    QTest::newRow("leading digit") << "1abc" << "_1abc";
    QTest::newRow("blank and hyphen") << "a b-c" << "a_b_c";
    QTest::newRow("case kept") << "Ab" << "Ab";
    QTest::newRow("non-ascii letters kept") << QString::fromUtf8("Grüße") << QString::fromUtf8("Grüße");
    QTest::newRow("non-ascii leading digit") << QString::fromUtf8("٣x") << QString::fromUtf8("_٣x");
    QTest::newRow("punctuation") << "a.b:c/d" << "a_b_c_d";
    QTest::newRow("empty") << "" << "";
}

void TestEVKUtils::encodeXmlTag()
{
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QCOMPARE(EncodeXMLTag(text), tag);
}

// Every expected list begins with "first", which the output vector holds before the call:
// Tokenise() appends and doesn't clear. The delimiters are a set of single characters, so " ;"
// splits at a blank as well as at a semicolon.
void TestEVKUtils::tokenise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiters");
    QTest::addColumn<bool>("keepEmpty");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("drop empty parts") << "a,,b" << "," << false << QStringList{"first", "a", "b"};
    QTest::newRow("keep empty parts") << "a,,b" << "," << true << QStringList{"first", "a", "", "b"};
    QTest::newRow("several delimiters") << "a b;c" << " ;" << false << QStringList{"first", "a", "b", "c"};
    QTest::newRow("no delimiter in text") << "abc" << "," << false << QStringList{"first", "abc"};
}

void TestEVKUtils::tokenise()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiters);
    QFETCH(bool, keepEmpty);
    QFETCH(QStringList, parts);
    Strings out{"first"};
    Tokenise(text, out, delimiters, keepEmpty);
    QCOMPARE(QStringList(out.begin(), out.end()), parts);
}

void TestEVKUtils::strictBase64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("strict");
    // 164 bytes are 54 groups of three and two bytes more, so the text has 55 * 4 = 220 characters
    // and ends in one "=".
    QByteArray record(164, Qt::Uninitialized);
    for (int i = 0; i < record.size(); ++i)
        record[i] = char(i * 7);
    QTest::newRow("a whole record, one padding") << QString::fromLatin1(record.toBase64()) << true;
    QTest::newRow("no padding") << QString("QUJD") << true;
    QTest::newRow("two paddings") << QString("QQ==") << true;
    QTest::newRow("every character of the alphabet")
        << QString("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") << true;
    QTest::newRow("empty") << QString() << true;
    // Six characters are no multiple of four. Qt's own decoder accepts such text, the strict one
    // must not.
    QTest::newRow("unpadded tail") << QString("QUJDRA") << false;
    QTest::newRow("a line break inside") << QString("QUJD\nRA==") << false;
    QTest::newRow("padding inside") << QString("QQ==QUJD") << false;
    QTest::newRow("three paddings") << QString("Q===") << false;
    QTest::newRow("url alphabet") << QString("-_-_") << false;
    QTest::newRow("beyond Latin-1") << (QString("QUJ") + QChar(0x0141)) << false;
    // The damaged characters below, at 100, 101 and 40, lie well inside the 220, so a check of
    // just the first or last characters wouldn't find them.
    const QString whole = QString::fromLatin1(record.toBase64());
    QTest::newRow("a record with a character outside the alphabet inside")
        << QString(whole).replace(100, 1, QLatin1Char('*')) << false;
    // U+0141's low byte is "A": only its high byte makes it no base64.
    QTest::newRow("a record with a character beyond Latin-1 inside") << QString(whole).replace(101, 1, QChar(0x0141)) << false;
    QTest::newRow("a record with padding inside") << QString(whole).replace(40, 1, QLatin1Char('=')) << false;
}

// Strict text decodes as Qt decodes it, behind what out held; anything else is refused.
void TestEVKUtils::strictBase64()
{
    QFETCH(QString, text);
    QFETCH(bool, strict);
    QByteArray out("kept");
    QCOMPARE(AppendStrictBase64(text, out), strict);
    if (strict)
        QCOMPARE(out.toHex(), (QByteArray("kept") + QByteArray::fromBase64(text.toLatin1())).toHex());
    // Holds for refused text too: what the caller had must still be in front. Whether anything was
    // added behind it isn't checked.
    QVERIFY(out.startsWith("kept"));
}

// Byte for byte Qt's standard padded text, behind what out held, for every tail length and
// every byte value.
void TestEVKUtils::base64Text()
{
    // The first 256 bytes run through every byte value in order; the 164 after them are a
    // scrambled sequence.
    QByteArray bytes(256 + 164, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i < 256 ? i : (i * 37) ^ 0x5a);
    // Sizes 0 to 5 meet each remainder of a division by three, and so no, two and one padding
    // characters. The offsets 0 to 2 shift which bytes share a group.
    for (const int size : {0, 1, 2, 3, 4, 5, 164, 256, int(bytes.size())}) {
        for (const int from : {0, 1, 2}) {
            // mid() stops at the end of the data: size 420 from offset 2 gives 418 bytes. That's
            // why part.size() is passed on below and not size.
            const QByteArray part = bytes.mid(from, size);
            QString out(QStringLiteral("kept="));
            AppendBase64(part.constData(), part.size(), out);
            QCOMPARE(out, QStringLiteral("kept=") + QString::fromLatin1(part.toBase64()));
            QByteArray bytesOut("kept=");
            AppendBase64(part.constData(), part.size(), bytesOut);
            QCOMPARE(bytesOut, QByteArray("kept=") + part.toBase64());
        }
    }
}

void TestEVKUtils::decimalText()
{
    for (const unsigned long long value : {0ULL, 7ULL, 10ULL, 4146ULL, 18446744073709551615ULL}) {
        // The largest 64-bit value has 20 digits, so 24 characters are enough for each value here.
        char text[24];
        const char* end = WriteDecimal(text, value);
        // The length comes from the returned end pointer; the test doesn't count on a closing NUL.
        QCOMPARE(QByteArray(text, int(end - text)), QByteArray::number(value));
    }
}

void TestEVKUtils::strings()
{
    QCOMPARE(StringVectorAsCSVQuoted({"a", "b"}), QString("\"a\",\"b\""));
    // Quotes inside an entry are passed through as they are, neither doubled nor escaped.
    QCOMPARE(StringVectorAsCSVQuoted({"say \"hi\""}), QString("\"say \"hi\"\""));
    QCOMPARE(StringVectorAsCSVQuoted({}), QString());

    // The explicit length 7 brings the NUL into the QString. Q2S() ends at it, so "def" is lost.
    QCOMPARE(Q2S(QString::fromUtf8("abc\0def", 7)), std::string("abc"));
    // The result is the single byte E9 and not the two bytes of UTF-8.
    QCOMPARE(Q2S(QString::fromUtf8("é")), std::string("\xe9"));
    QCOMPARE(_stricmp("Vorn", "vORN"), 0);
    // Just the first four characters count; the fifth ones, X and Y, differ.
    QVERIFY(_strnicmp("VornX", "vornY", 4) == 0);
    QVERIFY(_stricmp("a", "b") < 0);

    const char* literal = "Cancel";
    QCOMPARE(tr(literal), literal);

    // The value changes with the build, so its shape alone is checked.
    QVERIFY(QRegularExpression("^\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2}$").match(BuildDateTime()).hasMatch());
}

void TestEVKUtils::months()
{
    const QStringList names{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(GetMonthAsXX(names[i]), QString::asprintf("%02d", i + 1));
    // Month names are case-sensitive. An unknown one throws, so the test passes through the catch
    // block, and a normal return ends in QFAIL.
    try {
        GetMonthAsXX("jan");
        QFAIL("a lower-case month was accepted");
    } catch (const EVKError& error) {
        QCOMPARE(QString(error), QString("Internal error"));
    }
}

void TestEVKUtils::removeVectorEntries()
{
    Strings one{"a", "b", "a"};
    // Removes the first match alone; the second "a" stays.
    QVERIFY(RemoveVectorEntryIfExists(one, "a"));
    QCOMPARE(one, (Strings{"b", "a"}));
    QVERIFY(!RemoveVectorEntryIfExists(one, "x"));

    // The place is looked up in the first vector and erased at the same index in the others. "k3"
    // is at index 2, which values with its two entries doesn't have, so values is left as it is.
    Strings keys{"k1", "k2", "k3"}, names{"n1", "n2", "n3"}, values{"v1", "v2"};
    QVERIFY(RemoveVectorEntryIfExists(keys, names, values, "k3"));
    QCOMPARE(keys, (Strings{"k1", "k2"}));
    QCOMPARE(names, (Strings{"n1", "n2"}));
    QCOMPARE(values, (Strings{"v1", "v2"})); // shorter parallel vector: nothing at that place
    QVERIFY(RemoveVectorEntryIfExists(keys, names, values, "k1"));
    QCOMPARE(values, Strings{"v2"});
    // The form with two vectors knows nothing of values, which keeps its "v2" here.
    QVERIFY(RemoveVectorEntryIfExists(keys, names, "k2"));
    QVERIFY(keys.empty() && names.empty());
    QVERIFY(!RemoveVectorEntryIfExists(keys, names, values, "k9"));
}

void TestEVKUtils::machineAddress()
{
    MachineAddressX address;
    const unsigned char bytes[6] = {0x00, 0x1a, 0xff, 0x10, 0x02, 0x0b};
    std::copy(bytes, bytes + 6, address.bytes);
    // Six bytes make 12 digits and 5 dots, 17 characters, and the closing NUL takes the 18th. The
    // returned length leaves the NUL out.
    char buffer[18];
    QCOMPARE(address.Dotted(buffer), 17);
    QCOMPARE(QByteArray(buffer), QByteArray("00.1A.FF.10.02.0B"));
}

void TestEVKUtils::writeBits_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("writeable");
    QTest::newRow("444") << 0444 << false;
    QTest::newRow("644") << 0644 << true;
    QTest::newRow("400") << 0400 << false;
    // One write bit is enough, whoever it belongs to: the owner has none here, yet the file counts
    // as writeable. The answer comes from the mode and not from what this process may do.
    QTest::newRow("440 plus others write") << 0442 << true;
}

void TestEVKUtils::writeBits()
{
    QFETCH(int, mode);
    QFETCH(bool, writeable);
    QTemporaryDir dir;
    const QString file = dir.filePath("f");
    QVERIFY(makeFile(file, mode_t(mode)));
    QCOMPARE(EVKIsFileWriteable(file), writeable);

    QVERIFY(EVKSetFileWriteable(file));
    // All three write bits are set or cleared together and the others stay: 0400 becomes 0622, and
    // from there 0400 again. The original write bits aren't remembered: 0644 ends as 0444.
    QCOMPARE(modeOf(file), mode_t(mode | 0222));
    QVERIFY(EVKSetFileWriteable(file)); // no change is a success too
    QVERIFY(EVKSetFileReadOnly(file));
    QCOMPARE(modeOf(file), mode_t(mode & ~0222));
    QVERIFY(!EVKIsFileWriteable(file));

    QVERIFY(!EVKIsFileWriteable(dir.filePath("missing")));
    QVERIFY(!EVKSetFileWriteable(dir.filePath("missing")));
    QVERIFY(!EVKSetFileReadOnly(dir.filePath("missing")));
}

void TestEVKUtils::removeTree()
{
    QTemporaryDir dir;
    // A folder that isn't there counts as removed.
    QVERIFY(EVKRemoveDirAndContents(dir.filePath("nothing-here")));

    const QString tree = dir.filePath("tree");
    QVERIFY(makeFile(tree + "/a.txt", 0644));
    QVERIFY(makeFile(tree + "/read-only.txt", 0444));
    QVERIFY(makeFile(tree + "/.hidden", 0644));
    // Read-only and hidden files and nested folders must not stop the removal.
    QVERIFY(makeFile(tree + "/sub/deeper/b.txt", 0400));
    QVERIFY(EVKRemoveDirAndContents(tree));
    QVERIFY(!QFileInfo::exists(tree));
}

// Links inside the tree must go, or the tree couldn't be removed, but what they point to has to
// stay. One link leads to a folder and one to a file; following the first would delete the
// contents of the folder outside.
void TestEVKUtils::removeTreeLeavesLinkedFoldersAlone()
{
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside");
    QVERIFY(makeFile(outside + "/precious.txt", 0644));
    const QString tree = dir.filePath("tree");
    QVERIFY(QDir().mkpath(tree));
    QVERIFY(QFile::link(outside, tree + "/link"));
    QVERIFY(QFile::link(outside + "/precious.txt", tree + "/file-link"));

    QVERIFY(EVKRemoveDirAndContents(tree));
    QVERIFY(!QFileInfo::exists(tree));
    QVERIFY(QFileInfo::exists(outside + "/precious.txt"));
}

void TestEVKUtils::copyTree()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source");
    QVERIFY(makeFile(source + "/a.txt", 0644));
    QVERIFY(makeFile(source + "/.hidden", 0644));
    QVERIFY(makeFile(source + "/sub/b.txt", 0644));
    QVERIFY(makeFile(source + "/.hiddenfolder/c.txt", 0644));
    // Following this link would lead from sub back to source and so on without end.
    QVERIFY(QFile::link(source, source + "/sub/loop")); // a link back up the tree
    const QString destination = dir.filePath("destination/new");
    // makeFile() fills the sources with "x", so the text "kept" shows whether the existing file
    // was overwritten.
    QVERIFY(TestFramework::writeFile(destination + "/a.txt", "kept"));

    EVKCopyFolder(source, destination);
    QCOMPARE(TestFramework::readFile(destination + "/a.txt"), QByteArray("kept"));
    QVERIFY(QFileInfo::exists(destination + "/sub/b.txt"));
    QVERIFY(!QFileInfo::exists(destination + "/.hidden"));
    QVERIFY(!QFileInfo::exists(destination + "/.hiddenfolder"));
    // exists() follows links, so this would also fail if the link itself had been copied.
    QVERIFY(!QFileInfo::exists(destination + "/sub/loop/a.txt"));
}

void TestEVKUtils::pixmapStrips()
{
    QCOMPARE(EVKConcatPixmaps(Strings{}).size(), QSize(0, 0));

    const QPixmap strip = EVKConcatPixmaps(Strings{"red-4x6.png", "blue-3x8.png"});
    // The first image is scaled to 13x13, the second keeps its size; the rest is faint white.
    QCOMPARE(strip.size(), QSize(16, 13));
    const QImage image = strip.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.pixel(0, 0), 0xffff0000u);
    // Column 13 is the first one of the blue image. It is 8 high, so row 8 is the first row of
    // filler below it.
    QCOMPARE(image.pixel(13, 0), 0xff0000ffu);
    QCOMPARE(image.pixel(13, 8), 0x13ffffffu);
    // The same names give the same pixmap back: equal cache keys mean shared contents, not just
    // equal pixels.
    QCOMPARE(EVKConcatPixmaps(Strings{"red-4x6.png", "blue-3x8.png"}).cacheKey(), strip.cacheKey());

    QPixmap red(2, 3);
    red.fill(Qt::red);
    QPixmap blue(4, 5);
    blue.fill(Qt::blue);
    // Pixmaps handed in directly aren't scaled: 2 + 4 columns and the larger height 5. The red one
    // ends at row 2, so pixel (0, 4) is filler.
    const QImage given = EVKConcatPixmaps(std::vector<QPixmap>{red, blue}).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(given.size(), QSize(6, 5));
    QCOMPARE(given.pixel(1, 2), 0xffff0000u);
    QCOMPARE(given.pixel(0, 4), 0x13ffffffu);
    QCOMPARE(given.pixel(5, 4), 0xff0000ffu);
}

void TestEVKUtils::sleep()
{
    QElapsedTimer clock;
    clock.start();
    EVKSleep(30);
    // One millisecond of slack, as elapsed() counts whole milliseconds. There is no upper limit,
    // since a busy machine may wake the process late.
    QVERIFY(clock.elapsed() >= 29);
}

// QPixmap needs a GUI application object, which the guiless main wouldn't create.
QTEST_MAIN(TestEVKUtils)
#include "tst_evkutils.moc"
