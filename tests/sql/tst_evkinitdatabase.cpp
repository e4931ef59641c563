/*
 * Checks how an SQLite database is created and upgraded from folders of script files. A typical
 * test lays the framework's scripts and its own fixtures into a new bootstrap folder, runs
 * EVKInitDatabase under a program name of its own, and reads the result back through SQL. Scripts
 * run in a main pass and then a late pass; evk_schema_control records those applied, so a later
 * update runs only new ones and the "_always_" ones. Each pass succeeds or is undone as a whole,
 * and a failed late pass leaves the main pass in place. Guard lines inside scripts and a read-only
 * check for an existing schema are tested separately.
 */
#include "testbootstrap.h"
#include "testframework.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkinitdatabase.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksql.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using Rows = std::vector<QString>;

namespace {
const EVKNODE kLocal(0, QString());

// The values of one column of a query, in row order.
QStringList column(const QString& query, const QString& name)
{
    EVKSql sql(kLocal);
    sql.DatabaseRequest(query, EVKSql::eNoTransaction);
    std::vector<QString> values;
    EVKArgs::NamedArg(sql.SQLResult(), name, values);
    return QStringList(values.begin(), values.end());
}

QStringList applied()
{
    // Ordering by id gives the order in which scripts were applied, which can differ from the
    // order of their names.
    return column("select entry from evk_schema_control order by id", "entry");
}

QStringList tables()
{
    // SQLite's own tables are left out, such as sqlite_sequence, which it creates for
    // AUTOINCREMENT columns.
    return column("select name from sqlite_master where type = 'table' and name not like 'sqlite%' order by name", "name");
}

// A failed update throws the integer 1.
bool updateFails(const QString& program, const QString& bootstrap)
{
    // Only an integer is caught. An EVKError passes through and is not mistaken for the failure
    // expected here.
    try {
        EVKInitDatabase(program, bootstrap, false, "server", QString());
    } catch (int code) {
        return code == 1;
    }
    return false;
}

bool loggedFailure()
{
    return TestFramework::logTexts(EVKLog::GetLogFilePath()).contains("ERR: Failed updating database");
}
}

class TestEVKInitDatabase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void createsThenUpgrades();
    void frameworkSchemaServesItsStatements();
    void failingMainPassLeavesTheDatabaseAsBefore_data();
    void failingMainPassLeavesTheDatabaseAsBefore();
    void unreadableScriptStopsTheUpdate();
    void failingLatePassKeepsTheMainPass();
    void guardLines_data();
    void guardLines();
    void missingFrameworkScriptsStopBeforeTheDatabase();
    void schemaRecordOfAFile_data();
    void schemaRecordOfAFile();

private:
    // A bootstrap folder with the framework's scripts and the program's fixture scripts.
    QString bootstrap(const QString& program, const QList<QPair<QString, QByteArray>>& scripts);

    QTemporaryDir theFolders;
    // Numbers the bootstrap folders and the probe files, so that no test meets what another one
    // left.
    int theBootstraps = 0;
};

void TestEVKInitDatabase::initTestCase()
{
    // One file name for every program, so that the connection reopened for this test program
    // after an update serves the updated file.
    TestFramework::init("vorntest", "[sql]\ndbname=schema.db\n");
    QVERIFY(theFolders.isValid());
}

void TestEVKInitDatabase::init()
{
    // A new log for each row means that loggedFailure() can only find a failure of the current
    // one.
    TestFramework::freshLog(EVKLog::Err);
}

QString TestEVKInitDatabase::bootstrap(const QString& program, const QList<QPair<QString, QByteArray>>& scripts)
{
    // Each call makes a new folder. An empty return value means that a script could not be
    // written, which callers check before they go on.
    const QString folder = theFolders.filePath(QString::number(++theBootstraps));
    if (!TestBootstrap::layFrameworkScripts(folder))
        return QString();
    for (const auto& script : scripts) {
        if (!TestBootstrap::writeScript(folder, program, script.first, script.second))
            return QString();
    }
    return folder;
}

void TestEVKInitDatabase::createsThenUpgrades()
{
    const QString program = "vornup";
    const QString folder = bootstrap(program, {
        {"010_items.sqlite", "create table items (id INTEGER PRIMARY KEY, name TEXT)\n/*sep*/\n"
                             "create table runs (id INTEGER PRIMARY KEY, what TEXT)\n/*sep*/\n"
                             "insert into items (name) values ('first')\n/*sep*/\n"},
        // Guards read the schema as it stands inside the pass; CR LF line ends are fine.
        {"020_guards.sqlite", "\r\n#evkpragma no_column items.price\r\nalter table items add column price INTEGER\r\n/*sep*/"
                              "#evkpragma has_column items.price\r\nupdate items set price = 5\r\n/*sep*/"
                              "#evkpragma has_column items.nosuch\r\ninsert into items (name) values ('never')\r\n"},
        {"030_UPPER.SQLITE", "insert into runs (what) values ('upper')"},
        // Runs again at every update, so its own guard must hold on the second run.
        {"040_always_tag.sqlite", "#evkpragma no_column items.tag\nalter table items add column tag TEXT\n/*sep*/"
                                  "insert into runs (what) values ('always main')"},
        {"notnumbered.sqlite", "insert into runs (what) values ('not numbered')"},
        {"900_late.sqlite", "insert into runs (what) values ('late')"},
        {"950_always_late.sqlite", "insert into runs (what) values ('always late')"},
        {"readme.txt", "not a script"},
    });
    QVERIFY(!folder.isEmpty());
    // The text is not valid SQL, so the update would fail if a late script in the framework's
    // folder were run.
    QVERIFY(TestBootstrap::writeScript(folder, "evk", "901_never.sqlite", "this never runs"));

    // The second guard in 020_guards passes because it sees the column that the first statement
    // has just added. The third names a column that does not exist, so its insert is skipped and
    // items keeps one row, "first:5".
    EVKInitDatabase(program, folder, false, "server", QString());
    const QStringList framework{"001_evk_user.sqlite", "002_evk_settings.sqlite", "003_evk_backup.sqlite",
                                "004_evk_report_type.sqlite", "005_evk_report_type_option.sqlite",
                                "006_evk_permissions.sqlite"};
    // By name, 900_late would sort before notnumbered. It is recorded last because it belongs to
    // the late pass. The "_always_" scripts leave no record, since one would stop them from
    // running again.
    QCOMPARE(applied(), (framework + QStringList{"010_items.sqlite", "020_guards.sqlite", "030_UPPER.SQLITE", "notnumbered.sqlite",
                                                 "900_late.sqlite"}));
    QCOMPARE(column("select what from runs order by id", "what"),
             (QStringList{"upper", "always main", "not numbered", "late", "always late"}));
    QCOMPARE(column("select name || ':' || price as item from items", "item"), QStringList{"first:5"});
    // After a successful update the program name is back to the test's own; after a failed one it
    // stays switched, as a later test shows.
    QCOMPARE(_EVKGetProgramNameBase(), QString("vorntest"));
    // SQLite keeps this setting per connection, so it must be on again for the connection opened
    // after the update.
    QCOMPARE(column("PRAGMA foreign_keys", "foreign_keys"), QStringList{"1"});

    // The upgrade: only the new script and the "_always_" ones run.
    QVERIFY(TestBootstrap::writeScript(folder, program, "035_more.sqlite", "insert into runs (what) values ('more')"));
    EVKInitDatabase(program, folder, false, "server", QString());
    // 035_more comes last although its number is lower than 900, because it was applied in the
    // second update. mid() leaves out the six framework scripts.
    QCOMPARE(applied().mid(framework.size()), (QStringList{"010_items.sqlite", "020_guards.sqlite", "030_UPPER.SQLITE",
                                                           "notnumbered.sqlite", "900_late.sqlite", "035_more.sqlite"}));
    // The first update left five rows in runs, so everything from index 5 on was added by the
    // second.
    QCOMPARE(column("select what from runs order by id", "what").mid(5), (QStringList{"more", "always main", "always late"}));
    QCOMPARE(column("select count(*) as n from items", "n"), QStringList{"1"});
    QVERIFY(!loggedFailure());
}

void TestEVKInitDatabase::frameworkSchemaServesItsStatements()
{
    const QString folder = bootstrap("vornschema", {});
    QVERIFY(!folder.isEmpty());
    EVKInitDatabase("vornschema", folder, false, "server", QString());
    QCOMPARE(tables(), (QStringList{"evk_backup", "evk_permissions", "evk_report_type", "evk_report_type_option",
                                    "evk_schema_control", "evk_settings", "evk_user"}));

    EVKSql sql(kLocal);
    sql.DatabaseRequest("select password_expiration_days from evk_settings where ooak = \"ooak\"", EVKSql::eNoTransaction);
    QCOMPARE(sql.NamedScalarArgFromVector("password_expiration_days"), QString("90"));
    // For a select, the request returns the number of rows.
    QCOMPARE(sql.DatabaseRequest("select last_backup_time from evk_settings", EVKSql::eNoTransaction), 1);
    // A null column reads as an empty string.
    QCOMPARE(sql.NamedScalarArgFromVector("last_backup_time"), QString());

    // Ids below 4 are kept for system accounts; names are unique.
    sql.DatabaseRequest("insert into evk_user (name, full_name, admin, enabled, password_expires) values "
                        "('ann', 'Ann', 'y', 'y', date('NOW','+90 day'))",
                        EVKSql::eNoTransaction);
    // The first user added to a new table gets 4, because ids 1 to 3 are already kept back.
    QCOMPARE(sql.GetLastInsertId(), QString("4"));
    QCOMPARE(sql.DatabaseRequest("select rowid, password, permit_reports, julianday(password_expires) - julianday(date('NOW')) "
                                 "as daysleft from evk_user where rowid = 4",
                                 EVKSql::eNoTransaction),
             1);
    // The result is a flat list: first the column names with their positions, then each value as
    // name:row=value. The rowid appears as user_id because SQLite treats an INTEGER PRIMARY KEY
    // column as the rowid and reports it under that name.
    QCOMPARE(sql.SQLResult(), (Rows{"column:0=user_id", "column:1=password", "column:2=permit_reports", "column:3=daysleft",
                                   "user_id:0=4", "password:0=", "permit_reports:0=0", "daysleft:0=90"}));
    try {
        sql.DatabaseRequest("insert into evk_user (name) values ('ann')", EVKSql::eNoTransaction);
        // QFAIL returns from the test function and throws nothing, so the handler below cannot
        // swallow it.
        QFAIL("a second user of the same name was added");
    } catch (const EVKError& error) {
        QCOMPARE(QString(error), QString("Database error"));
    }

    sql.DatabaseRequest("insert into evk_backup (backup_cycle, backup_file) values ('h', '/b/H/1/db.bkp')", EVKSql::eNoTransaction);
    // The two paths differ only in case, and the row is deleted all the same. The result is 0
    // because the request counts returned rows, not deleted ones.
    QCOMPARE(sql.DatabaseRequest("delete from evk_backup where backup_file = '/b/h/1/DB.BKP' collate nocase", EVKSql::eNoTransaction), 0);
    QCOMPARE(column("select count(*) as n from evk_backup", "n"), QStringList{"0"});
}

void TestEVKInitDatabase::failingMainPassLeavesTheDatabaseAsBefore_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("upgrade");
    QTest::addColumn<QByteArray>("failing");
    // Each row has its own program name, so the first one really starts without a database and the
    // others upgrade their own.
    QTest::newRow("new database, failing statement") << "vornfail1" << false << QByteArray("insert into nosuch values (1)");
    QTest::newRow("upgrade, failing statement") << "vornfail2" << true << QByteArray("insert into nosuch values (1)");
    // This guard names a table but no column. It makes the update fail, whereas a guard with an
    // unknown test word is passed on with its statement.
    QTest::newRow("upgrade, malformed guard") << "vornfail3" << true << QByteArray("#evkpragma has_column items\nselect 1");
}

void TestEVKInitDatabase::failingMainPassLeavesTheDatabaseAsBefore()
{
    QFETCH(QString, program);
    QFETCH(bool, upgrade);
    QFETCH(QByteArray, failing);
    const QString folder = bootstrap(program, {{"010_items.sqlite", "create table items (name TEXT)"}});
    QVERIFY(!folder.isEmpty());
    // Both lists stay empty for a new database, so the tables of scripts that succeeded before the
    // failure must be gone too, including the framework's.
    QStringList tablesBefore, appliedBefore;
    if (upgrade) {
        EVKInitDatabase(program, folder, false, "server", QString());
        tablesBefore = tables();
        appliedBefore = applied();
    }

    // This script succeeds before the next one fails. Its row must vanish, which shows that the
    // pass is undone as a whole and not script by script.
    QVERIFY(TestBootstrap::writeScript(folder, program, "020_fill.sqlite", "insert into items values ('half done')"));
    QVERIFY(TestBootstrap::writeScript(folder, program, "030_broken.sqlite", "insert into items values ('x')\n/*sep*/\n" + failing));
    // A late script must not run after a failed main pass; its table would show up in tables().
    QVERIFY(TestBootstrap::writeScript(folder, program, "900_late.sqlite", "create table late (a)"));
    QVERIFY(updateFails(program, folder));
    QVERIFY(loggedFailure());

    QCOMPARE(tables(), tablesBefore);
    if (upgrade) {
        QCOMPARE(applied(), appliedBefore);
        QCOMPARE(column("select count(*) as n from items", "n"), QStringList{"0"});
    }
    // The connection stays usable, without an update transaction left open.
    EVKSql sql(kLocal);
    // SQLite refuses to begin a transaction inside another one, so this statement would fail if
    // the update had left its own open.
    sql.DatabaseRequest("select 1", EVKSql::eBeginTransaction);
    sql.DatabaseRequest("select 1", EVKSql::eCommitTransaction);
    QCOMPARE(_EVKGetProgramNameBase(), program);
}

void TestEVKInitDatabase::unreadableScriptStopsTheUpdate()
{
    // File permissions do not stop root from reading, so the failure could not be produced.
    if (geteuid() == 0)
        QSKIP("root reads every file");
    const QString program = "vornunreadable";
    const QString folder = bootstrap(program, {{"010_items.sqlite", "create table items (name TEXT)"},
                                               {"020_secret.sqlite", "insert into items values ('x')"}});
    QVERIFY(!folder.isEmpty());
    QVERIFY(QFile::setPermissions(folder + "/dbms/" + program + "/020_secret.sqlite", QFileDevice::Permissions()));
    QVERIFY(updateFails(program, folder));
    QVERIFY(loggedFailure());
    // 010_items was readable and comes first, yet its table must not exist either.
    QCOMPARE(tables(), QStringList());
}

void TestEVKInitDatabase::failingLatePassKeepsTheMainPass()
{
    const QString program = "vornlate";
    const QString folder = bootstrap(program, {{"010_items.sqlite", "create table items (name TEXT)"},
                                               {"900_late.sqlite", "insert into items values ('late')\n/*sep*/\nselect nonsense from nowhere"}});
    QVERIFY(!folder.isEmpty());
    QVERIFY(updateFails(program, folder));
    QVERIFY(loggedFailure());
    // The seven scripts of the main pass stay recorded, and 900_late is missing from the list.
    QCOMPARE(applied(), (QStringList{"001_evk_user.sqlite", "002_evk_settings.sqlite", "003_evk_backup.sqlite",
                                     "004_evk_report_type.sqlite", "005_evk_report_type_option.sqlite",
                                     "006_evk_permissions.sqlite", "010_items.sqlite"}));
    // The late script's first statement succeeded before the second failed, so its row has to be
    // undone.
    QCOMPARE(column("select count(*) as n from items", "n"), QStringList{"0"});
}

void TestEVKInitDatabase::guardLines_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("skipped");
    QTest::addColumn<QString>("runs");
    const QString body = "update g set c = 1";
    // Without a guard the text stays as it is, even its CR LF.
    QTest::newRow("no guard: unchanged") << body + "\r\n" << false << body + "\r\n";
    // When the guard holds, its line is removed and the rest is put together again with a plain
    // newline after each line, so the result ends in one that the input lacked.
    QTest::newRow("has_column, present") << "#evkpragma has_column g.c\n" + body << false << body + "\n";
    QTest::newRow("has_column, absent") << "#evkpragma has_column g.x\n" + body << true << QString();
    QTest::newRow("no_column, present") << "#evkpragma no_column g.c\n" + body << true << QString();
    QTest::newRow("no_column, absent") << "#evkpragma no_column g.x\n" + body << false << body + "\n";
    // SQLite itself ignores case in column names, but the guard does not: g.C is not found
    // although g.c exists.
    QTest::newRow("column names are case-sensitive") << "#evkpragma has_column g.C\n" + body << true << QString();
    // A table that does not exist has no columns, so no_column holds and the statement runs.
    QTest::newRow("no such table") << "#evkpragma no_column nosuch.c\n" + body << false << body + "\n";
    QTest::newRow("blank lines and CR LF before the guard")
        << "\r\n  \r\n#evkpragma has_column g.c\r\n" + body + "\r\n\r\nwhere 1\r\n" << false << body + "\nwhere 1\n";
    QTest::newRow("unknown test runs with the guard line") << "#evkpragma maybe g.c\r\n" + body << false
                                                           << "#evkpragma maybe g.c\n" + body;
    QTest::newRow("guard text later on is no guard") << body + "\n-- #evkpragma no_column g.c" << false
                                                     << body + "\n-- #evkpragma no_column g.c";
}

void TestEVKInitDatabase::guardLines()
{
    QFETCH(QString, statement);
    QFETCH(bool, skipped);
    QFETCH(QString, runs);
    EVKSql sql(kLocal);
    // The table is created only if absent, because this runs once for every row on the same
    // database.
    sql.DatabaseRequest("create table if not exists g (c INTEGER)", EVKSql::eNoTransaction);
    // EVKPragma answers whether to skip the statement and rewrites the text in place. For a
    // skipped statement the text no longer matters and is not compared.
    QCOMPARE(EVKPragma(sql, statement), skipped);
    if (!skipped)
        QCOMPARE(statement, runs);
}

// Nothing is opened, so nothing is created: the program name is not even switched.
void TestEVKInitDatabase::missingFrameworkScriptsStopBeforeTheDatabase()
{
    const QString folder = theFolders.filePath("without-framework");
    QVERIFY(TestBootstrap::writeScript(folder, "vornbare", "010_items.sqlite", "create table items (name TEXT)"));
    // An earlier failed update may have left another name, so the current one is read here instead
    // of expecting a fixed value.
    const QString program = _EVKGetProgramNameBase();
    // The first folder holds the program's scripts but not the framework's; the second does not
    // exist. Both must fail with the same message.
    for (const QString& bootstrap : {folder, theFolders.filePath("nowhere")}) {
        try {
            EVKInitDatabase("vornbare", bootstrap, false, "server", QString());
            QFAIL("the update ran without the framework's scripts");
        } catch (const EVKError& error) {
            QCOMPARE(QString(error), "Bootstrap folder missing or unreadable: " + bootstrap + "/dbms/evk");
        }
        QCOMPARE(_EVKGetProgramNameBase(), program);
    }
}

void TestEVKInitDatabase::schemaRecordOfAFile_data()
{
    QTest::addColumn<QStringList>("statements"); // run on a new file by the sqlite3 program; empty: no file
    QTest::addColumn<QByteArray>("bytes");       // or these bytes written as the file
    QTest::addColumn<bool>("recorded");

    const QString control = "create table evk_schema_control (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "entry VARCHAR(30) NOT NULL, timestamp DATETIME NOT NULL)";
    QTest::newRow("no file") << QStringList() << QByteArray() << false;
    // QByteArray("") is empty but not null, while QByteArray() is null. The test relies on this to
    // tell an empty file from no file.
    QTest::newRow("an empty file") << QStringList() << QByteArray("") << false;
    QTest::newRow("not a database") << QStringList() << QByteArray("just text\n") << false;
    QTest::newRow("no control table") << QStringList{"create table other (a)"} << QByteArray() << false;
    // The table alone is not enough; at least one script must have been recorded.
    QTest::newRow("a control table without rows") << QStringList{control} << QByteArray() << false;
    QTest::newRow("an applied script")
        << QStringList{control, "insert into evk_schema_control (entry, timestamp) values ('001_x.sqlite', 'now')"}
        << QByteArray() << true;
}

void TestEVKInitDatabase::schemaRecordOfAFile()
{
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, recorded);
    const QString file = theFolders.filePath(QString("probe-%1.db").arg(++theBootstraps));
    if (!statements.isEmpty()) {
        QProcess sqlite;
        // The sqlite3 program takes its SQL as one argument, so the statements are joined with
        // semicolons.
        sqlite.start("sqlite3", {file, statements.join("; ")});
        QVERIFY(sqlite.waitForFinished(10000) && sqlite.exitCode() == 0);
    } else if (!bytes.isNull()) {
        // The file object ends with this block, so the bytes are on disk before the check below
        // opens the file.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QCOMPARE(EVKDatabaseHasSchema(file), recorded);
    // Read-only: a missing file is not made by asking.
    QCOMPARE(QFile::exists(file), !statements.isEmpty() || !bytes.isNull());
}

// No window system is needed, and the main creates the QCoreApplication that the tests run under.
QTEST_GUILESS_MAIN(TestEVKInitDatabase)
#include "tst_evkinitdatabase.moc"
