#include "testframework.h"

#include "evk/evkcommon/evksql.h"

#include <QtTest>

#include <thread>

using Rows = std::vector<QString>;
Q_DECLARE_METATYPE(Rows)

class TestEVKSqlBuilders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestFramework::init(); }

    void quoting_data();
    void quoting();
    void inListsBreakAfterEveryFifthComma_data();
    void inListsBreakAfterEveryFifthComma();
    void lineAppenders();
    void insertStatement();
    void updateStatement();
    void pendingStatementsRepeatAndReset();
    void resultStack();
    void eachThreadBuildsItsOwnText();
};

void TestEVKSqlBuilders::quoting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<QString>("nullable");
    QTest::newRow("plain") << "abc" << "'abc'" << "'abc'";
    QTest::newRow("apostrophe doubled") << "it's" << "'it''s'" << "'it''s'";
    QTest::newRow("only quotes") << "''" << "''''''" << "''''''";
    QTest::newRow("empty") << "" << "''" << "NULL";
    QTest::newRow("nothing else escaped") << "a\"b\\c;--" << "'a\"b\\c;--'" << "'a\"b\\c;--'";
}

void TestEVKSqlBuilders::quoting()
{
    QFETCH(QString, value);
    QFETCH(QString, quoted);
    QFETCH(QString, nullable);
    QCOMPARE(EVKSql::Quote(value), quoted);
    QCOMPARE(EVKSql::Nullable(value), nullable);
}

void TestEVKSqlBuilders::inListsBreakAfterEveryFifthComma_data()
{
    QTest::addColumn<Rows>("items");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("inL");
    QTest::addColumn<QString>("inQ");
    QTest::newRow("empty") << Rows{} << " in ()\n" << " in ()\n" << "in ()\n";
    QTest::newRow("one") << Rows{"a"} << " in ('a')\n" << " in (a)\n" << "in (\"a\")\n";
    QTest::newRow("seven: break before the sixth")
        << Rows{"1", "2", "3", "4", "5", "6", "7"} << " in ('1','2','3','4','5',\n'6','7')\n"
        << " in (1,2,3,4,5,\n6,7)\n" << "in (\"1\",\"2\",\"3\",\"4\",\"5\",\n\"6\",\"7\")\n";
    QTest::newRow("eleven: breaks before 6 and 11")
        << Rows{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"} << " in ('a','b','c','d','e',\n'f','g','h','i','j',\n'k')\n"
        << " in (a,b,c,d,e,\nf,g,h,i,j,\nk)\n" << "in (\"a\",\"b\",\"c\",\"d\",\"e\",\n\"f\",\"g\",\"h\",\"i\",\"j\",\n\"k\")\n";
    // Items are identifiers: an embedded double quote must not end one early.
    QTest::newRow("quotes inside items") << Rows{"it's", "x\") or (\"1"} << " in ('it''s','x\") or (\"1')\n"
                                        << " in (it's,x\") or (\"1)\n" << "in (\"it's\",\"x\"\") or (\"\"1\")\n";
}

void TestEVKSqlBuilders::inListsBreakAfterEveryFifthComma()
{
    QFETCH(Rows, items);
    QFETCH(QString, in);
    QFETCH(QString, inL);
    QFETCH(QString, inQ);
    QCOMPARE(EVKSql::In(items), in);
    EVKSql sql(EVKNODE(0, QString()));
    sql.MakeSQLInL(items);
    QCOMPARE(sql._SQLAsString(), inL);
    sql.StartSQL();
    sql.MakeSQLInQ(items);
    QCOMPARE(sql._SQLAsString(), inQ);
}

void TestEVKSqlBuilders::lineAppenders()
{
    EVKSql sql(EVKNODE(0, QString()));
    sql._SQL() << "stale" << Qt::endl;
    sql.StartSQL();
    QCOMPARE(sql._SQLAsString(), QString());

    sql.MakeSQLL("select *");
    sql.MakeSQLL("from t where id =", "3");
    sql.MakeSQLQ("and name =", "o'hara");
    sql.MakeSQLQ("x");
    sql._SQL() << "order by id" << Qt::endl;
    QCOMPARE(sql._SQLAsString(), QString("select *\nfrom t where id = 3\nand name ='o''hara'\n'x'\norder by id\n"));
}

void TestEVKSqlBuilders::insertStatement()
{
    EVKSql sql(EVKNODE(0, QString()));
    sql.MakeSQLInsert("t");
    sql.MakeSQLInsertQ("a", "x");
    sql.MakeSQLInsertL("b", "5");
    sql.MakeSQLInsertQ("c", "it's");
    sql.MakeSQLInsertEnd();
    QCOMPARE(sql._SQLAsString(), QString("insert into t(\na,b,c)\nvalues\n('x',5,'it''s')\n"));

    sql.StartSQL();
    sql.MakeSQLInsertOrReplace("u");
    sql.MakeSQLInsertL("n", "NULL");
    sql.MakeSQLInsertEnd();
    QCOMPARE(sql._SQLAsString(), QString("insert or replace into u(\nn)\nvalues\n(NULL)\n"));
}

void TestEVKSqlBuilders::updateStatement()
{
    EVKSql sql(EVKNODE(0, QString()));
    sql.MakeSQLUpdate("t", "id=3");
    sql.MakeSQLUpdateQ("a", "x");
    sql.MakeSQLUpdateL("b", "5");
    sql.MakeSQLUpdateEnd();
    QCOMPARE(sql._SQLAsString(), QString("update t set a='x',b=5\nwhere id=3\n"));

    sql.StartSQL();
    sql.MakeSQLUpdate("t", "1=2");
    sql.MakeSQLUpdateEnd();
    QCOMPARE(sql._SQLAsString(), QString("update t set \nwhere 1=2\n"));
}

void TestEVKSqlBuilders::pendingStatementsRepeatAndReset()
{
    EVKSql sql(EVKNODE(0, QString()));
    sql.MakeSQLInsert("t");
    sql.MakeSQLInsertL("a", "1");
    sql.MakeSQLInsertEnd();
    sql.MakeSQLInsertEnd();
    QCOMPARE(sql._SQLAsString(), QString("insert into t(\na)\nvalues\n(1)\ninsert into t(\na)\nvalues\n(1)\n"));

    sql.StartSQL();
    sql.MakeSQLInsert("t");
    sql.MakeSQLInsertL("b", "2");
    sql.MakeSQLInsertEnd();
    QCOMPARE(sql._SQLAsString(), QString("insert into t(\nb)\nvalues\n(2)\n"));

    sql.StartSQL();
    sql.MakeSQLUpdate("t", "x=1");
    sql.MakeSQLUpdateL("a", "1");
    sql.MakeSQLUpdate("t", "x=2");
    sql.MakeSQLUpdateL("b", "2");
    sql.MakeSQLUpdateEnd();
    sql.MakeSQLUpdateEnd();
    QCOMPARE(sql._SQLAsString(), QString("update t set b=2\nwhere x=2\nupdate t set b=2\nwhere x=2\n"));
}

void TestEVKSqlBuilders::resultStack()
{
    const Rows a{"column:0=v", "v:0=a"};
    const Rows b{"column:0=v", "v:0=b"};
    const Rows c{"column:0=v", "v:0=c"};
    EVKSql sql(EVKNODE(0, QString()));

    sql.SQLResult() = a;
    sql.PushResult();
    QCOMPARE(sql.SQLResult(), a); // pushing keeps the current rows
    sql.SQLResult() = b;
    sql.PushResult();
    sql.SQLResult() = c;
    sql.PopResultConcatenateAll();
    QCOMPARE(sql.SQLResult(), (Rows{"column:0=v", "v:0=c", "column:0=v", "v:0=b", "column:0=v", "v:0=a"}));
    sql.PopResultConcatenateAll(); // an empty stack does nothing
    QCOMPARE(sql.SQLResult().size(), size_t(6));

    sql.SQLResult() = a;
    sql.PushResult();
    sql.SQLResult() = b;
    sql.PopResult();
    QCOMPARE(sql.SQLResult(), a);

    sql.PushResult();
    sql.ClearResult();
    QVERIFY(sql.SQLResult().empty());
    sql.SQLResult() = c;
    sql.PopResultConcatenate();
    QCOMPARE(sql.SQLResult(), (Rows{"column:0=v", "v:0=c", "column:0=v", "v:0=a"}));
}

void TestEVKSqlBuilders::eachThreadBuildsItsOwnText()
{
    EVKSql sql(EVKNODE(0, QString()));
    sql.MakeSQLL("main thread");
    sql.MakeSQLInsert("main");
    sql.MakeSQLInsertL("a", "1");
    QString other;
    std::thread worker([&] {
        sql.MakeSQLInsert("other");
        sql.MakeSQLInsertL("b", "2");
        sql.MakeSQLInsertEnd();
        other = sql._SQLAsString();
    });
    worker.join();
    sql.MakeSQLInsertEnd();
    QCOMPARE(other, QString("insert into other(\nb)\nvalues\n(2)\n"));
    QCOMPARE(sql._SQLAsString(), QString("main thread\ninsert into main(\na)\nvalues\n(1)\n"));
}

QTEST_GUILESS_MAIN(TestEVKSqlBuilders)
#include "tst_evksqlbuilders.moc"
