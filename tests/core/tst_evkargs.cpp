#include "testframework.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkmessagetype.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkwirebuilder.h"

#include <QtTest>

using Args = std::vector<QString>;

namespace {
QByteArray le32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, reinterpret_cast<uchar*>(bytes.data()));
    return bytes;
}

QByteArray wireItem(const QByteArray& utf8)
{
    return le32(utf8.size()) + utf8;
}
}

class TestEVKArgs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestFramework::init(); }

    void wireFormIsExact();
    void charactersBeyondAsciiBesideAscii_data();
    void charactersBeyondAsciiBesideAscii();
    void largeValuesDecodeWhole_data();
    void largeValuesDecodeWhole();
    void byteOrderMarksAreText_data();
    void byteOrderMarksAreText();
    void emptyVector();
    void aReusedBuilderWritesEachFormAfresh();
    void itemCountIsInformational();
    void seventyThousandItemsRoundTrip();
    void malformedBuffersAreRejected_data();
    void malformedBuffersAreRejected();
    void shortBuffersHoldNoItems();
    void nulBytes();

    void itemShapes();
    void booleans_data();
    void booleans();
    void vectorElementsKeepArrivalOrder();
    void parseAddsAndFromRawStartsOver();
    void missingNames();
    void removeNamed();
    void stringForms();
    void logWritesEveryArgument();
};

void TestEVKArgs::wireFormIsExact()
{
    Args args;
    EVKArgs::MakeArg(args, "a", "1");
    EVKArgs::MakeBoolArg(args, "ok", true);
    EVKArgs::MakeArg(args, "v", Args{"x", "y"});
    EVKArgs::MakeArg(args, "t", QString::fromUtf8("é€"));
    QCOMPARE(args, (Args{"a=1", "ok=y", "v:0=x", "v:1=y", QString::fromUtf8("t=é€")}));

    const QByteArray expected = QByteArray::fromHex("0500"
                                                    "03000000" "613d31"
                                                    "04000000" "6f6b3d79"
                                                    "05000000" "763a303d78"
                                                    "05000000" "763a313d79"
                                                    "07000000" "743dc3a9e282ac");
    const QByteArray wire = EVKArgs::AsByteArray(args);
    QCOMPARE(wire.toHex(), expected.toHex());

    Args decoded;
    EVKArgs::FromByteArray(wire, decoded);
    QCOMPARE(decoded, args);

    EVKParsedArgs parsed{QByteArray(wire)};
    parsed.Parse();
    QCOMPARE(parsed.NamedScalar("a", false), QString("1"));
    QVERIFY(parsed.NamedBool("ok", false));
    QCOMPARE(parsed.NamedVector("v"), (Args{"x", "y"}));
    QCOMPARE(parsed.NamedScalar("t", false), QString::fromUtf8("é€"));
}

// Each item between two ASCII ones: an item that is not all ASCII must not leave the bytes of a
// first try behind, nor shift its neighbours.
void TestEVKArgs::charactersBeyondAsciiBesideAscii_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("Latin-1 letter") << QString::fromUtf8("t=\u00e9") << QByteArray::fromHex("743dc3a9");
    QTest::newRow("last ASCII character") << QString("t=\x7f") << QByteArray::fromHex("743d7f");
    QTest::newRow("surrogate pair") << QString::fromUtf8("t=\U0001F600") << QByteArray::fromHex("743df09f9880");
    QTest::newRow("lone surrogate") << (QString("t=") + QChar(0xD800)) << (QString("t=") + QChar(0xD800)).toUtf8();
    QTest::newRow("long text, one letter at the start")
        << QString(QString::fromUtf8("t=\u00e9") + QString(40, QLatin1Char('a'))) << QByteArray(QByteArray::fromHex("743dc3a9") + QByteArray(40, 'a'));
    QTest::newRow("long text, a letter beyond Latin-1 inside")
        << QString(QString(20, QLatin1Char('a')) + QString::fromUtf8("\u0100") + QString(20, QLatin1Char('a')))
        << QByteArray(QByteArray(20, 'a') + QByteArray::fromHex("c480") + QByteArray(20, 'a'));
    QTest::newRow("long text, one letter at the end")
        << QString(QString(70000, QLatin1Char('a')) + QString::fromUtf8("\u20ac"))
        << QByteArray(QByteArray(70000, 'a') + QByteArray::fromHex("e282ac"));
}

void TestEVKArgs::charactersBeyondAsciiBesideAscii()
{
    QFETCH(QString, item);
    QFETCH(QByteArray, utf8);
    const QByteArray wire = EVKArgs::AsByteArray(Args{"a=1", item, "b=2"});
    QCOMPARE(wire.toHex(), (QByteArray::fromHex("0300") + wireItem("a=1") + wireItem(utf8) + wireItem("b=2")).toHex());
    Args decoded;
    EVKArgs::FromByteArray(wire, decoded);
    QCOMPARE(decoded, (Args{"a=1", QString::fromUtf8(utf8), "b=2"})); // a lone surrogate does not survive UTF-8
}

// Values of several MiB take their own decoding path: ASCII, and a letter beyond it anywhere
// (the first 16-byte block, the middle, the tail after the last whole block).
void TestEVKArgs::largeValuesDecodeWhole_data()
{
    const int large = 4 * 1024 * 1024;
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("letterAt");
    QTest::newRow("just under the large size") << large - 1 << -1;
    QTest::newRow("the large size, ASCII") << large << -1;
    QTest::newRow("a tail after the last block") << large + 7 << -1;
    QTest::newRow("letter first") << large + 7 << 0;
    QTest::newRow("letter in the middle") << large + 7 << large / 2 + 3;
    QTest::newRow("letter last") << large + 7 << large + 6;
}

void TestEVKArgs::largeValuesDecodeWhole()
{
    QFETCH(int, size);
    QFETCH(int, letterAt);
    QString value(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        value[i] = QLatin1Char(char(' ' + i % 95));
    if (letterAt >= 0)
        value[letterAt] = QChar(0x00e9);
    EVKParsedArgs parsed(Args{"mode=size", "data=" + value, "v:0=" + value.left(3)});
    QCOMPARE(parsed.NamedScalar("data", false).size(), size);
    QVERIFY(parsed.NamedScalar("data", false) == value);
    QCOMPARE(parsed.NamedScalar("mode", false), QString("size"));
    QCOMPARE(parsed.NamedVector("v"), Args{value.left(3)});
}

// U+FEFF is a character like any other inside an argument: where an item, a name or a value
// begins with it, it reads back as it was sent.
void TestEVKArgs::byteOrderMarksAreText_data()
{
    const QString mark(QChar(0xFEFF));
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("a value") << "t" << mark + "x";
    QTest::newRow("a name, so the item too") << mark + "t" << "x";
    QTest::newRow("two of them") << "t" << mark + mark + "x";
    QTest::newRow("the value alone") << "t" << mark;
    QTest::newRow("a large value") << "t" << mark + QString(4 * 1024 * 1024, QLatin1Char('a'));
}

void TestEVKArgs::byteOrderMarksAreText()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    const Args sent{name + "=" + value, "v:0=" + value};
    Args items;
    EVKArgs::FromByteArray(EVKArgs::AsByteArray(sent), items);
    QVERIFY(items == sent);
    const EVKParsedArgs parsed(sent);
    QVERIFY(parsed.HasNamedArg(name));
    QVERIFY(parsed.NamedScalar(name, false) == value);
    QVERIFY(parsed.NamedVector("v") == Args{value});
}

void TestEVKArgs::emptyVector()
{
    QCOMPARE(EVKArgs::AsByteArray(Args()), QByteArray("\x00\x00", 2));
    Args decoded{"kept=1"};
    EVKArgs::FromByteArray(QByteArray("\x00\x00", 2), decoded);
    QCOMPARE(decoded, Args{"kept=1"});
}

// Built item by item into a kept buffer, each form is the one AsByteArray gives, whatever the
// form before it held.
void TestEVKArgs::aReusedBuilderWritesEachFormAfresh()
{
    EVKWireBuilder builder;
    for (const Args& args : {Args{"encoded:0=AAAA", "encoded:1=BBBB", "long=" + QString(300, 'x')}, Args{"a=1"}, Args()}) {
        builder.Clear(args.empty() ? 0 : 64);
        for (const QString& item : args) {
            builder.BeginItem();
            builder.Bytes().append(item.toLatin1());
            builder.EndItem();
        }
        QCOMPARE(builder.Wire().toHex(), EVKArgs::AsByteArray(args).toHex());
    }
}

void TestEVKArgs::itemCountIsInformational()
{
    const QByteArray items = wireItem("a=1") + wireItem("b=2") + wireItem("c=3");
    for (const QByteArray& count : {QByteArray("\x00\x00", 2), QByteArray("\x01\x00", 2), QByteArray("\xff\xff", 2)}) {
        Args decoded;
        EVKArgs::FromByteArray(count + items, decoded);
        QCOMPARE(decoded, (Args{"a=1", "b=2", "c=3"}));
        EVKParsedArgs parsed;
        parsed.FromRaw(count + items);
        QCOMPARE(parsed.NamedScalar("c", false), QString("3"));
    }
}

void TestEVKArgs::seventyThousandItemsRoundTrip()
{
    Args args;
    for (int i = 0; i < 70000; ++i)
        EVKArgs::MakeIndexedArg(args, "n", unsigned(i), QString::number(i));
    const QByteArray wire = EVKArgs::AsByteArray(args);
    QCOMPARE(qFromLittleEndian<quint16>(wire.constData()), quint16(4464));

    Args decoded;
    EVKArgs::FromByteArray(wire, decoded);
    QCOMPARE(decoded.size(), size_t(70000));
    QCOMPARE(decoded.back(), QString("n:69999=69999"));

    const EVKParsedArgs parsed(args);
    QCOMPARE(parsed.NamedVector("n").size(), size_t(70000));
    QCOMPARE(parsed.NamedVector("n")[12345], QString("12345"));
}

void TestEVKArgs::malformedBuffersAreRejected_data()
{
    QTest::addColumn<QByteArray>("wire");
    const QByteArray count("\x02\x00", 2);
    QTest::newRow("length beyond the end") << count + le32(10) + "abc";
    QTest::newRow("negative length") << count + le32(-1) + "abcd";
    QTest::newRow("most negative length") << count + le32(INT_MIN) + "abcd";
    QTest::newRow("huge length, no allocation") << count + le32(0x7fffffff) + "x";
    QTest::newRow("length field cut short") << count + QByteArray("\x01\x00", 2);
    QTest::newRow("second item truncated") << count + wireItem("a=1") + le32(5) + "b=";
    QTest::newRow("trailing bytes after the last item") << count + wireItem("a=1") + "\x01";
}

void TestEVKArgs::malformedBuffersAreRejected()
{
    QFETCH(QByteArray, wire);

    Args decoded{"kept=1"};
    try {
        EVKArgs::FromByteArray(wire, decoded);
        QFAIL("malformed bytes were accepted");
    } catch (const EVKError& error) {
        QVERIFY(static_cast<void*>(error) != nullptr);
        QVERIFY(QString(error).startsWith("Malformed argument vector"));
        const Args& entries = error;
        QVERIFY(EVKArgs::NamedArg(entries, "file", true).endsWith("evkargs.cpp"));
        QVERIFY(EVKArgs::NamedArg(entries, "line", true).toInt() > 0);
    }
    QCOMPARE(decoded, Args{"kept=1"});

    EVKParsedArgs parsed(Args{"kept=1"});
    QVERIFY_EXCEPTION_THROWN(parsed.FromRaw(wire), EVKError);
    QVERIFY(!parsed.HasNamedArg("a"));
    QVERIFY(!parsed.HasNamedArg("kept"));
}

void TestEVKArgs::shortBuffersHoldNoItems()
{
    for (const QByteArray& wire : {QByteArray(), QByteArray("\x05", 1), QByteArray("\x05\x00", 2)}) {
        Args decoded;
        EVKArgs::FromByteArray(wire, decoded);
        QVERIFY(decoded.empty());
        EVKParsedArgs parsed;
        parsed.FromRaw(wire);
        QVERIFY(parsed.Vectors().empty());
    }
}

void TestEVKArgs::nulBytes()
{
    const QByteArray wire = QByteArray("\x01\x00", 2) + wireItem(QByteArray("k=a\0b", 5));
    Args decoded;
    EVKArgs::FromByteArray(wire, decoded);
    QCOMPARE(decoded.front(), QString::fromUtf8("k=a\0b", 5));

    EVKParsedArgs parsed;
    parsed.FromRaw(wire);
    QCOMPARE(parsed.NamedScalar("k", false), QString("a"));
}

void TestEVKArgs::itemShapes()
{
    const Args args{"flag=", "noequals", "a=1", "a=2", "url=host:5555", ":x=1", "eq=a=b"};
    const EVKParsedArgs parsed(args);

    QVERIFY(parsed.HasNamedArg("flag"));
    QCOMPARE(parsed.NamedScalar("flag", false), QString(""));
    QVERIFY(!parsed.HasNamedArg("noequals"));
    QVERIFY(!EVKArgs::HasNamedArg(args, "noequals"));
    QCOMPARE(EVKArgs::NamedArg(args, "noequals", true), QString());

    // The first value for the vector helpers, the last for parsed arguments.
    QCOMPARE(EVKArgs::NamedArg(args, "a", false), QString("1"));
    QCOMPARE(parsed.NamedScalar("a", false), QString("2"));

    QCOMPARE(parsed.NamedScalar("url", false), QString("host:5555"));
    QCOMPARE(parsed.NamedVector(""), Args{"1"});
    QCOMPARE(parsed.NamedScalar("eq", false), QString("a=b"));
    QCOMPARE(EVKArgs::NamedArg(args, "eq", false), QString("a=b"));

    // Vector elements are not scalars.
    const Args vector{"v:0=x"};
    QVERIFY(!EVKArgs::HasNamedArg(vector, "v"));
    QVERIFY(!EVKParsedArgs(vector).HasNamedArg("v"));
    QCOMPARE(EVKArgs::NamedScalarArgFromVector(vector, "v"), QString("x"));
    QCOMPARE(EVKArgs::NamedScalarArgFromVector(vector, "w"), QString());
}

void TestEVKArgs::booleans_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("parsedBool");
    QTest::addColumn<bool>("vectorBool");
    QTest::newRow("y") << "y" << true << true;
    QTest::newRow("Y") << "Y" << true << true;
    QTest::newRow("1") << "1" << true << false;
    QTest::newRow("n") << "n" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("yes") << "yes" << false << false;
}

void TestEVKArgs::booleans()
{
    QFETCH(QString, value);
    QFETCH(bool, parsedBool);
    QFETCH(bool, vectorBool);
    const Args args{"b=" + value};
    QCOMPARE(EVKParsedArgs(args).NamedBool("b", false), parsedBool);
    QCOMPARE(EVKArgs::NamedBoolArg(args, "b"), vectorBool);
}

void TestEVKArgs::vectorElementsKeepArrivalOrder()
{
    const EVKParsedArgs parsed(Args{"v:5=a", "v:0=b", "v:0=c"});
    QCOMPARE(parsed.NamedVector("v"), (Args{"a", "b", "c"}));
    QVERIFY(parsed.NamedVector("missing").empty());

    // Runs of one vector broken by others, by scalars and by names that share a beginning.
    const EVKParsedArgs mixed(Args{"v:0=a", "v:1=b", "vv:0=x", "v:2=c", "s=1", "v:3=d", "w:0=y", "w:1=z", "v:4=e:f",
                                   QString::fromUtf8("\u00e9:0=g"), QString::fromUtf8("\u00e9:1=h"), ":0=empty"});
    QCOMPARE(mixed.NamedVector("v"), (Args{"a", "b", "c", "d", "e:f"}));
    QCOMPARE(mixed.NamedVector("vv"), Args{"x"});
    QCOMPARE(mixed.NamedVector("w"), (Args{"y", "z"}));
    QCOMPARE(mixed.NamedVector(QString::fromUtf8("\u00e9")), (Args{"g", "h"}));
    QCOMPARE(mixed.NamedVector(""), Args{"empty"});
    QCOMPARE(mixed.NamedScalar("s", false), QString("1"));

    Args out{"before"};
    EVKArgs::NamedArg(Args{"v:5=a", "w:0=z", "v:0=b"}, "v", out);
    QCOMPARE(out, (Args{"before", "a", "b"}));

    QCOMPARE(EVKParsedArgs(Args{"one:0=x"}).NamedScalarFromVector("one"), QString("x"));
    QCOMPARE(EVKParsedArgs(Args{}).NamedScalarFromVector("one"), QString());
    try {
        EVKParsedArgs(Args{"two:0=x", "two:1=y"}).NamedScalarFromVector("two");
        QFAIL("two elements were read as one");
    } catch (const EVKError& error) {
        QCOMPARE(QString(error), QString("Internal error"));
    }
}

void TestEVKArgs::parseAddsAndFromRawStartsOver()
{
    const QByteArray wire = EVKArgs::AsByteArray(Args{"v:0=a", "s=1"});
    EVKParsedArgs parsed(wire);
    // Not parsed yet: every name is missing.
    QCOMPARE(parsed.NamedScalar("s", true), QString());
    QVERIFY_EXCEPTION_THROWN(parsed.NamedScalar("s", false), EVKError);

    parsed.Parse();
    parsed.Parse();
    QCOMPARE(parsed.NamedVector("v"), (Args{"a", "a"}));
    QCOMPARE(parsed.NamedScalar("s", false), QString("1"));

    parsed.FromRaw(wire);
    QCOMPARE(parsed.NamedVector("v"), Args{"a"});
}

void TestEVKArgs::missingNames()
{
    TestFramework::freshLog(0);
    const EVKParsedArgs parsed(Args{"a=1"});
    try {
        parsed.NamedScalar("absent", false);
        QFAIL("a missing scalar was found");
    } catch (const EVKError& error) {
        QCOMPARE(QString(error), QString("Internal error missing scalar absent"));
    }
    QVERIFY_EXCEPTION_THROWN(parsed.NamedBool("absent", false), EVKError);
    QVERIFY(!parsed.NamedBool("absent", true));
    QCOMPARE(&parsed.NamedScalar("absent", true), &EVKParsedArgs().NamedScalar("other", true));

    // A missing required name costs an always-written log line and yields empty or false.
    QCOMPARE(EVKArgs::NamedArg(Args{"a=1"}, "needed", false), QString());
    QVERIFY(!EVKArgs::NamedBoolArg(Args{"a=1"}, "flagged"));
    const QStringList log = TestFramework::logTexts(EVKLog::GetLogFilePath());
    QVERIFY(log.contains("***: EVKArgs::NamedArg missing expected: needed"));
    QVERIFY(log.contains("***: EVKArgs::NamedArg missing expected: flagged"));
}

void TestEVKArgs::removeNamed()
{
    const Args args{"a=1", "a:0=x", "b=2", "noequals", ":y=3", "ab=4", "a:1=z"};
    Args one = args;
    EVKArgs::RemoveNamed(one, "a");
    QCOMPARE(one, (Args{"b=2", ":y=3", "ab=4"}));

    Args set = args;
    EVKArgs::RemoveNamed(set, std::set<QString>{"a", "b", ":y"});
    QCOMPARE(set, Args{"ab=4"});
}

void TestEVKArgs::stringForms()
{
    QCOMPARE(EVKArgs::AsString(Args{"a=1", "b=2"}, '\x04'), QString("a=1\x04" "b=2"));
    QCOMPARE(EVKArgs::AsString(Args{}, '\x04'), QString());
    QCOMPARE(EVKArgs::AsString(Args{"x", "y"}, char(0xe9)), QString::fromUtf8("xéy"));

    Args out{"first"};
    EVKArgs::FromString(out, "a=1\x05\x05" "b=2\x05", "\x05");
    QCOMPARE(out, (Args{"first", "a=1", "b=2"}));
}

void TestEVKArgs::logWritesEveryArgument()
{
    EVKMessageType::DeclareMessage(6145, "eMsgApi");
    const EVKParsedArgs parsed(Args{"mode=getsetting", "b=2", "v:0=x", "v:1=y"});

    TestFramework::freshLog(EVKLog::Cmd);
    parsed.Log(EVKMessageType(6145));
    QCOMPARE(TestFramework::logTexts(EVKLog::GetLogFilePath()),
             (QStringList{"CMD: eMsgApi", "CMD:      b: 2", "CMD:      mode: getsetting", "CMD:      v[0]: x",
                          "CMD:      v[1]: y"}));

    // Without command logging nothing is written.
    TestFramework::freshLog(EVKLog::Err);
    parsed.Log(EVKMessageType(6145));
    QVERIFY(TestFramework::logTexts(EVKLog::GetLogFilePath()).isEmpty());
}

QTEST_GUILESS_MAIN(TestEVKArgs)
#include "tst_evkargs.moc"
