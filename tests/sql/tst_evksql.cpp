#include "testframework.h"

#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksql.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSemaphore>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using Rows = std::vector<QString>;

namespace {
const EVKNODE kLocal(0, QString());

// The message of the EVKError the call throws, or "no error".
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EVKError& error) {
        return error;
    }
    return QStringLiteral("no error");
}

int count(const QString& table)
{
    EVKSql sql(kLocal);
    sql.DatabaseRequest("select count(*) as n from " + table, EVKSql::eNoTransaction);
    return sql.NamedScalarArgFromVector("n").toInt();
}

void exec(const QString& statement)
{
    EVKSql sql(kLocal);
    sql.DatabaseRequest(statement, EVKSql::eNoTransaction);
}

QStringList logLines()
{
    return TestFramework::logTexts(EVKLog::GetLogFilePath());
}
}

class TestEVKSql : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void rowsComeBackAsIndexedItems();
    void quotedValuesArriveUnchanged();
    void failuresReachTheCallerAsDatabaseError_data();
    void failuresReachTheCallerAsDatabaseError();
    void transactionSpansRequests();
    void failedOpeningRequestHoldsNoTransaction();
    void reconnectedOpeningRequestKeepsItsTransaction();
    void eachThreadHasItsOwnWorkingState();
    void anotherThreadWaitsForTheTransaction();
    void heldTransactionTimesOutOthers_data();
    void heldTransactionTimesOutOthers();
    void abortCancelsTheNodesWork();
    void workerHandOverSharesTheWorkersRows();
    void shuttingDownRefusesEveryRequest();
    void foreignKeysFollowTheArgument_data();
    void foreignKeysFollowTheArgument();
};

void TestEVKSql::initTestCase()
{
    // Waits for another thread's transaction give up after two whole seconds.
    TestFramework::init("vorntest", "[sql]\npoolwaittimeout=1\n");
    const QString folder = TestFramework::dataStore() + "/db";
    QVERIFY(!QFileInfo::exists(folder));
    EVKSql::InitDbms(true);
    QVERIFY(QFileInfo(folder + "/vorntest.db").isFile());
    QCOMPARE(EVKSql::theDBName, QString("vorntest.db"));
    exec("create table people (id INTEGER PRIMARY KEY, name TEXT, note TEXT)");
}

void TestEVKSql::init()
{
    exec("delete from people");
}

void TestEVKSql::rowsComeBackAsIndexedItems()
{
    EVKSql sql(kLocal);
    QCOMPARE(sql.DatabaseRequest("insert into people values (1, 'ann', NULL)", EVKSql::eNoTransaction), 0);
    sql.MakeSQLInsert("people");
    sql.MakeSQLInsertQ("name", "bob");
    sql.MakeSQLInsertQ("note", "x=y:z");
    sql.MakeSQLInsertEnd();
    QCOMPARE(sql.DatabaseRequest(EVKSql::eNoTransaction), 0);
    QVERIFY(sql.SQLResult().empty());
    QCOMPARE(sql.GetLastInsertId(), QString("2"));
    QVERIFY(sql._SQLAsString().isEmpty()); // the request took the text

    QCOMPARE(sql.DatabaseRequest("select id, name, note from people order by id", EVKSql::eNoTransaction), 2);
    QCOMPARE(sql.SQLResult(), (Rows{"column:0=id", "column:1=name", "column:2=note", "id:0=1", "name:0=ann", "note:0=",
                                   "id:1=2", "name:1=bob", "note:1=x=y:z"}));
    QCOMPARE(sql.NamedScalarArgFromVector("name"), QString("ann"));
    QCOMPARE(sql.NamedScalarArgFromVector("absent"), QString());

    QCOMPARE(sql.DatabaseRequest("select id, name from people where 1 = 2", EVKSql::eNoTransaction), 0);
    QCOMPARE(sql.SQLResult(), (Rows{"column:0=id", "column:1=name"}));
}

void TestEVKSql::quotedValuesArriveUnchanged()
{
    const QStringList values{"it's", "'); drop table people; --", "a\"b", "back\\slash", "ünïcødé ✓", "line\nbreak", "",
                             "%_", "/*sep*/"};
    EVKSql sql(kLocal);
    for (const QString& value : values) {
        sql.MakeSQLInsert("people");
        sql.MakeSQLInsertQ("name", value);
        sql.MakeSQLInsertEnd();
        sql.DatabaseRequest(EVKSql::eNoTransaction);
    }
    for (const QString& value : values) {
        sql.MakeSQLQ("select name from people where name =", value);
        QCOMPARE(sql.DatabaseRequest(EVKSql::eNoTransaction), 1);
        QCOMPARE(sql.NamedScalarArgFromVector("name"), value);
    }
    QCOMPARE(count("people"), values.size());
}

void TestEVKSql::failuresReachTheCallerAsDatabaseError_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<bool>("reconnects");
    QTest::newRow("outside a transaction: reconnect and retry") << false << true;
    QTest::newRow("inside a transaction: roll back") << true << false;
}

void TestEVKSql::failuresReachTheCallerAsDatabaseError()
{
    QFETCH(bool, inTransaction);
    QFETCH(bool, reconnects);
    TestFramework::freshLog(EVKLog::Err | EVKLog::Trc);
    EVKSql sql(kLocal);
    if (inTransaction)
        sql.DatabaseRequest("insert into people (name) values ('rolled back')", EVKSql::eBeginTransaction);

    const auto ctl = inTransaction ? EVKSql::eInTransaction : EVKSql::eNoTransaction;
    QCOMPARE(errorOf([&] { sql.DatabaseRequest("select * from nosuch", ctl); }), QString("Database error"));
    QVERIFY(!sql.TransactionStarted());
    QCOMPARE(count("people"), 0);

    // The driver's text is in the log only.
    const QStringList lines = logLines();
    QVERIFY(lines.contains("ERR: select * from nosuch"));
    QVERIFY(lines.contains("ERR: no such table: nosuch"));
    QCOMPARE(lines.contains("TRC: EVKSql::DBDisconnect()"), reconnects);
    // The connection serves the next statement either way.
    exec("insert into people (name) values ('after')");
    QCOMPARE(count("people"), 1);
}

void TestEVKSql::transactionSpansRequests()
{
    EVKSql sql(kLocal);
    sql.DatabaseRequest("insert into people (name) values ('a')", EVKSql::eBeginTransaction);
    QVERIFY(sql.TransactionStarted());
    sql.DatabaseRequest("insert into people (name) values ('b')", EVKSql::eInTransaction);
    sql.DatabaseRequest("insert into people (name) values ('c')", EVKSql::eCommitTransaction);
    QVERIFY(!sql.TransactionStarted());
    QCOMPARE(count("people"), 3);

    // A commit with nothing begun fails and changes nothing.
    QCOMPARE(errorOf([&] { sql.DatabaseRequest("select 1", EVKSql::eCommitTransaction); }), QString("Database error"));
    QVERIFY(!sql.TransactionStarted());
    QCOMPARE(count("people"), 3);
}

void TestEVKSql::failedOpeningRequestHoldsNoTransaction()
{
    EVKSql sql(kLocal);
    QCOMPARE(errorOf([&] { sql.DatabaseRequest("select * from nosuch", EVKSql::eBeginTransaction); }),
             QString("Database error"));
    QVERIFY(!sql.TransactionStarted());

    // Nobody waits for a commit that will never come.
    QElapsedTimer clock;
    clock.start();
    exec("insert into people (name) values ('next')");
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(count("people"), 1);
}

void TestEVKSql::reconnectedOpeningRequestKeepsItsTransaction()
{
    // The first attempt fails on the old connection only; the retry runs on a fresh one.
    QSqlQuery(EVKSql::theSQLDatabase).exec("PRAGMA query_only = ON");
    EVKSql sql(kLocal);
    sql.DatabaseRequest("insert into people (name) values ('first')", EVKSql::eBeginTransaction);
    QVERIFY(sql.TransactionStarted());

    // A later failure rolls back the retried statement with the rest of the transaction.
    QCOMPARE(errorOf([&] { sql.DatabaseRequest("select * from nosuch", EVKSql::eInTransaction); }),
             QString("Database error"));
    QCOMPARE(count("people"), 0);

    // And its commit succeeds.
    QSqlQuery(EVKSql::theSQLDatabase).exec("PRAGMA query_only = ON");
    sql.DatabaseRequest("insert into people (name) values ('a')", EVKSql::eBeginTransaction);
    sql.DatabaseRequest("insert into people (name) values ('b')", EVKSql::eCommitTransaction);
    QVERIFY(!sql.TransactionStarted());
    QCOMPARE(count("people"), 2);
}

void TestEVKSql::eachThreadHasItsOwnWorkingState()
{
    EVKSql shared(kLocal);
    shared.DatabaseRequest("insert into people (name) values ('main')", EVKSql::eNoTransaction);
    shared.MakeSQLL("select 'main' as who");

    QString workerSeesBefore, workerWho, workerText, workerInsertId;
    std::thread worker([&] {
        // Nothing of the main thread's state is visible here.
        workerSeesBefore = shared.NamedScalarArgFromVector("who") + shared.GetLastInsertId();
        shared.MakeSQLL("select 'worker' as who");
        shared.DatabaseRequest(EVKSql::eNoTransaction);
        workerWho = shared.NamedScalarArgFromVector("who");
        shared.MakeSQLL("pending on the worker");
        workerText = shared._SQLAsString();
        shared.DatabaseRequest("insert into people (name) values ('worker')", EVKSql::eNoTransaction);
        workerInsertId = shared.GetLastInsertId();
    });
    worker.join();

    QCOMPARE(workerSeesBefore, QString());
    QCOMPARE(workerWho, QString("worker"));
    QCOMPARE(workerText, QString("pending on the worker\n"));
    QCOMPARE(shared._SQLAsString(), QString("select 'main' as who\n"));
    QVERIFY(shared.GetLastInsertId() != workerInsertId);
    shared.DatabaseRequest(EVKSql::eNoTransaction);
    QCOMPARE(shared.NamedScalarArgFromVector("who"), QString("main"));
}

void TestEVKSql::anotherThreadWaitsForTheTransaction()
{
    EVKSql holder(kLocal);
    holder.DatabaseRequest("insert into people (name) values ('a')", EVKSql::eBeginTransaction);

    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> committedAt{-1};
    qint64 answeredAt = -1;
    int seen = -1;
    QString error;
    std::thread other([&] {
        EVKSql sql(kLocal);
        error = errorOf([&] { sql.DatabaseRequest("select count(*) as n from people", EVKSql::eNoTransaction); });
        answeredAt = clock.elapsed();
        seen = sql.NamedScalarArgFromVector("n").toInt();
    });
    // Committed only once the other request is seen waiting for it.
    const bool waiting = QTest::qWaitFor([] { return EVKSql::WaitingRequests() == 1; }, 15000);
    // Taken before the commit: the other thread may be answered before this thread runs again.
    committedAt = clock.elapsed();
    holder.DatabaseRequest("insert into people (name) values ('b')", EVKSql::eCommitTransaction);
    other.join();

    QVERIFY(waiting);
    QCOMPARE(error, QString("no error"));
    QVERIFY2(answeredAt >= committedAt, qPrintable(QString("answered %1 ms, committed %2 ms").arg(answeredAt).arg(committedAt.load())));
    QCOMPARE(seen, 2); // both rows: it read after the commit
}

void TestEVKSql::heldTransactionTimesOutOthers_data()
{
    QTest::addColumn<bool>("sameThread");
    QTest::newRow("another thread") << false;
    QTest::newRow("same thread through another object") << true;
}

void TestEVKSql::heldTransactionTimesOutOthers()
{
    QFETCH(bool, sameThread);
    EVKSql holder(kLocal);
    holder.DatabaseRequest("insert into people (name) values ('held')", EVKSql::eBeginTransaction);

    QString error;
    qint64 waited = 0;
    auto request = [&] {
        EVKSql sql(kLocal);
        QElapsedTimer clock;
        clock.start();
        error = errorOf([&] { sql.DatabaseRequest("select 1", EVKSql::eNoTransaction); });
        waited = clock.elapsed();
    };
    if (sameThread)
        request();
    else
        std::thread(request).join();

    QCOMPARE(error, QString("Timeout waiting for database connection"));
    // More than one whole second: it gives up in the third (how much later is the machine's
    // load, not the wait's).
    QVERIFY2(waited >= 2000 && waited < 15000, qPrintable(QString::number(waited)));
    // The holder is unaffected and still commits.
    holder.DatabaseRequest("select 1", EVKSql::eCommitTransaction);
    QCOMPARE(count("people"), 1);
}

void TestEVKSql::abortCancelsTheNodesWork()
{
    const EVKNODE aborted(7, "key");
    EVKSql victim(aborted);
    EVKSql sameIdOtherKey(EVKNODE(7, "other"));
    victim.DatabaseRequest("insert into people (name) values ('aborted')", EVKSql::eBeginTransaction);

    EVKSql::SQLAbort(aborted);
    QVERIFY(!victim.TransactionStarted());
    QCOMPARE(count("people"), 0); // rolled back; and nobody waits for it any more
    QCOMPARE(errorOf([&] { victim.DatabaseRequest("select 1", EVKSql::eNoTransaction); }), QString("Cancelled"));
    QCOMPARE(errorOf([&] { sameIdOtherKey.DatabaseRequest("select 1", EVKSql::eNoTransaction); }), QString("no error"));
}

void TestEVKSql::workerHandOverSharesTheWorkersRows()
{
    EVKSql sql(kLocal);
    QSemaphore toCaller, toWorker;
    void* callerId = nullptr;
    Rows beforeWork, afterWork;
    std::thread caller([&] {
        sql.StartSQL(); // the caller's record
        callerId = QThread::currentThreadId();
        toWorker.release();
        toCaller.acquire(); // handed over
        beforeWork = sql.SQLResult();
        toWorker.release();
        toCaller.acquire(); // the worker ran its statement
        afterWork = sql.SQLResult();
    });

    toWorker.acquire();
    std::thread([&] {
        // A worker without a record yet: the caller reads an empty row set made for it.
        sql.SetWorkerThreadIdFor(callerId);
        toCaller.release();
        toWorker.acquire();
        sql.DatabaseRequest("select 'from the worker' as text", EVKSql::eNoTransaction);
        toCaller.release();
    }).join();
    caller.join();

    QVERIFY(beforeWork.empty());
    QCOMPARE(afterWork, (Rows{"column:0=text", "text:0=from the worker"}));
}

void TestEVKSql::shuttingDownRefusesEveryRequest()
{
    auto holder = std::make_unique<EVKSql>(kLocal);
    holder->DatabaseRequest("select 1", EVKSql::eBeginTransaction);
    EVKSql::TerminateDbms(true);

    EVKSql other(kLocal);
    QElapsedTimer clock;
    clock.start();
    // Refused before any wait for the holder's transaction.
    QCOMPARE(errorOf([&] { other.DatabaseRequest("select 1", EVKSql::eNoTransaction); }), QString("Shutting down"));
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(errorOf([&] { holder->DatabaseRequest("select 1", EVKSql::eCommitTransaction); }), QString("Shutting down"));

    holder.reset();
    EVKSql::InitDbms(true);
    QCOMPARE(errorOf([&] { other.DatabaseRequest("select 1", EVKSql::eNoTransaction); }), QString("no error"));
}

void TestEVKSql::foreignKeysFollowTheArgument_data()
{
    QTest::addColumn<bool>("foreignKeys");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestEVKSql::foreignKeysFollowTheArgument()
{
    QFETCH(bool, foreignKeys);
    EVKSql::InitDbms(foreignKeys);
    EVKSql sql(kLocal);
    sql.DatabaseRequest("PRAGMA foreign_keys", EVKSql::eNoTransaction);
    QCOMPARE(sql.NamedScalarArgFromVector("foreign_keys"), QString(foreignKeys ? "1" : "0"));
    EVKSql::InitDbms(true);
}

QTEST_GUILESS_MAIN(TestEVKSql)
#include "tst_evksql.moc"
