// EVKSql against plain QSqlQuery on the same statements, in one run: 100,000 single-row inserts
// in one transaction, then 100,000 single-row selects through an index. Each side has its own
// SQLite file of the same schema; each figure is the best of three rounds. The framework's
// overhead is meant to stay within 1.5 times the plain figures.

#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evksql.h"

#include "benchsetup.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {
const int kRows = 100000;
const int kRounds = 3;
const double kLimit = 1.5;

const QString kCreateTable = QStringLiteral("create table t (id INTEGER PRIMARY KEY, k INTEGER NOT NULL, v TEXT)");
const QString kCreateIndex = QStringLiteral("create index t_k on t (k)");

QString insertStatement(int i)
{
    return QStringLiteral("insert into t (k, v) values (") + QString::number(i) + QStringLiteral(", 'value ")
           + QString::number(i) + QStringLiteral("')");
}

QString selectStatement(int i)
{
    // A spread of keys, so that the index is walked and not only its cached first pages.
    return QStringLiteral("select id, v from t where k = ") + QString::number((i * 7919) % kRows);
}

bool plainExec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return false;
    // Read what the framework reads: every value of every row as text.
    const int columns = query.record().count();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            query.value(c).toString();
    }
    return true;
}

struct Side
{
    std::function<void()> reset;
    std::function<void()> inserts;
    std::function<void()> selects;
};

qint64 bestOf(const std::function<void()>& prepare, const std::function<void()>& work)
{
    return ShortestRunNs(
        kRounds,
        [&] {
            work();
            return true;
        },
        prepare);
}

bool report(const char* what, qint64 plain, qint64 framework)
{
    const double ratio = double(framework) / double(plain);
    std::printf("%-36s QSqlQuery %8.1f ms   EVKSql %8.1f ms   ratio %.2f (limit %.1f)\n", what, plain / 1e6, framework / 1e6,
                ratio, kLimit);
    return ratio <= kLimit;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_sql: %s\n", what);
    std::exit(2);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        fail("no temporary folder");
    StartBenchFramework(root.path(), QStringLiteral("465"));
    EVKSql::InitDbms(true);

    QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
    plain.setDatabaseName(root.filePath(QStringLiteral("plain.db")));
    if (!plain.open())
        fail("cannot open the plain database");

    EVKSql sql(EVKNODE(0, QString()));
    try {
        Side direct{
            [&] {
                plainExec(plain, QStringLiteral("drop table if exists t"));
                if (!plainExec(plain, kCreateTable) || !plainExec(plain, kCreateIndex))
                    fail("plain schema");
            },
            [&] {
                plain.transaction();
                for (int i = 0; i < kRows; ++i) {
                    if (!plainExec(plain, insertStatement(i)))
                        fail("plain insert");
                }
                if (!plain.commit())
                    fail("plain commit");
            },
            [&] {
                for (int i = 0; i < kRows; ++i) {
                    if (!plainExec(plain, selectStatement(i)))
                        fail("plain select");
                }
            },
        };
        Side framework{
            [&] {
                sql.DatabaseRequest(QStringLiteral("drop table if exists t"), EVKSql::eNoTransaction);
                sql.DatabaseRequest(kCreateTable, EVKSql::eNoTransaction);
                sql.DatabaseRequest(kCreateIndex, EVKSql::eNoTransaction);
            },
            [&] {
                for (int i = 0; i < kRows; ++i) {
                    const auto ctl = i == 0 ? EVKSql::eBeginTransaction
                                            : i == kRows - 1 ? EVKSql::eCommitTransaction : EVKSql::eInTransaction;
                    sql.DatabaseRequest(insertStatement(i), ctl);
                }
            },
            [&] {
                for (int i = 0; i < kRows; ++i)
                    sql.DatabaseRequest(selectStatement(i), EVKSql::eNoTransaction);
            },
        };

        const qint64 plainInserts = bestOf(direct.reset, direct.inserts);
        const qint64 frameworkInserts = bestOf(framework.reset, framework.inserts);
        const qint64 plainSelects = bestOf([] {}, direct.selects);
        const qint64 frameworkSelects = bestOf([] {}, framework.selects);

        bool within = report("100,000 inserts in one transaction", plainInserts, frameworkInserts);
        within &= report("100,000 indexed single-row selects", plainSelects, frameworkSelects);
        plain.close();
        EVKSql::TerminateDbms(true);
        return within ? 0 : 1;
    } catch (...) {
        fail("a framework request failed");
    }
}
