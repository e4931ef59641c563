// An entry of a posted batch read in place reads as the same text parsed as an argument vector
// would: the last scalar of a name wins, vector elements and items without "=" are no scalars,
// empty parts are skipped, and a missing name is an error only when it is not optional. One
// reader serves entry after entry without keeping anything of the one before.

#include "testframework.h"

#include "vorn/postedentry.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QtTest>

namespace {
const QChar kSeparator(0x05);

QString entryOf(const QStringList& items)
{
    return items.join(kSeparator);
}
}

class TestPostedEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readsAsAParsedVector_data();
    void readsAsAParsedVector();
    void missingNames();
    void reusedFromEntryToEntry();
};

void TestPostedEntry::initTestCase()
{
    TestFramework::init(QStringLiteral("vorn")); // an error writes its log line
}

void TestPostedEntry::readsAsAParsedVector_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << entryOf({"mode=injecttouch", "id=7", "x=10"}) << "x";
    QTest::newRow("the later of a name") << entryOf({"x=1", "y=2", "x=3"}) << "x";
    QTest::newRow("a vector element of the name") << entryOf({"x=4", "x:0=5"}) << "x";
    QTest::newRow("an item without =") << entryOf({"x", "x=6", "x"}) << "x";
    QTest::newRow("= inside the value") << entryOf({"x=a=b"}) << "x";
    QTest::newRow("empty value") << entryOf({"x=1", "x="}) << "x";
    QTest::newRow("empty parts") << (kSeparator + entryOf({"x=8", "", "", "y=9"}) + kSeparator) << "y";
    QTest::newRow("name sharing a beginning") << entryOf({"xx=1", "x=2", "xy=3"}) << "x";
    QTest::newRow("a colon in the value") << entryOf({"x=1:2"}) << "x";
    QTest::newRow("beyond Latin-1") << entryOf({QString::fromUtf8("n\u00e9=\u0141\u00f3d\u017a")}) << QString::fromUtf8("n\u00e9");
    QTest::newRow("empty name") << entryOf({"=1", "x=2"}) << "";
}

void TestPostedEntry::readsAsAParsedVector()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    std::vector<QString> items;
    EVKArgs::FromString(items, text, QString(kSeparator));
    const EVKParsedArgs parsed(items);
    PostedEntry entry;
    entry.Read(text);
    QVERIFY(parsed.HasNamedArg(name));
    QCOMPARE(entry.NamedScalar(name, false).toString(), parsed.NamedScalar(name, false));
}

void TestPostedEntry::missingNames()
{
    PostedEntry entry;
    entry.Read(entryOf({"x:0=1", "x", "xx=2"}));
    QVERIFY(entry.NamedScalar(QStringLiteral("x"), true).isEmpty());
    try {
        entry.NamedScalar(QStringLiteral("x"), false);
        QFAIL("a missing name that is not optional must throw");
    } catch (const EVKError& error) {
        QCOMPARE(QString(error), QStringLiteral("Internal error missing scalar x"));
    }
}

void TestPostedEntry::reusedFromEntryToEntry()
{
    PostedEntry entry;
    const QString first = entryOf({"mode=injecttouch", "x=1", "y=2"});
    const QString second = entryOf({"mode=other", "x=3"});
    entry.Read(first);
    QCOMPARE(entry.NamedScalar(QStringLiteral("y"), false).toString(), QStringLiteral("2"));
    entry.Read(second);
    QCOMPARE(entry.NamedScalar(QStringLiteral("x"), false).toString(), QStringLiteral("3"));
    QCOMPARE(entry.NamedScalar(QStringLiteral("mode"), false).toString(), QStringLiteral("other"));
    QVERIFY(entry.NamedScalar(QStringLiteral("y"), true).isNull());
}

QTEST_GUILESS_MAIN(TestPostedEntry)
#include "tst_postedentry.moc"
