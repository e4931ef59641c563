/*
 * Checks a backup agent against a real SQLite database and a clock that the tests set by hand:
 * when the next backup is due, which slot folder it belongs to, and what it leaves on disk and in
 * the tables. The catch-up tests set interval, last backup time and theNow before they make an
 * agent, because its constructor already decides from these whether a backup was missed. Finished
 * files are judged by the separate sqlite3 program. All tests share one database; init() empties
 * evk_backup and sets the interval to hourly before each row, but the last backup time stays until
 * a test changes it.
 */
#include "testbootstrap.h"
#include "testframework.h"

#include "evk/evkcommon/backupagent.h"
#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkinitdatabase.h"
#include "evk/evkcommon/evksql.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
const EVKNODE kLocal(0, QString());

void exec(const QString& statement)
{
    EVKSql sql(kLocal);
    sql.DatabaseRequest(statement, EVKSql::eNoTransaction);
}

// Picks one column by name out of the request's flat list of results and keeps the row order. No
// rows give an empty list.
QStringList rows(const QString& query, const QString& name)
{
    EVKSql sql(kLocal);
    sql.DatabaseRequest(query, EVKSql::eNoTransaction);
    std::vector<QString> values;
    EVKArgs::NamedArg(sql.SQLResult(), name, values);
    return QStringList(values.begin(), values.end());
}

QString lastBackupTime()
{
    // value(0) gives an empty string when the query returned no row, where first() would stop the
    // program.
    return rows("select last_backup_time from evk_settings", "last_backup_time").value(0);
}

void setLastBackupTime(const QString& time)
{
    // No where clause is needed, since evk_settings holds a single row.
    exec("update evk_settings set last_backup_time = " + EVKSql::Nullable(time));
}

QString slotFile(const QString& slot)
{
    // The same text is compared with the backup_file column, so it must match the agent's own
    // spelling of the path exactly.
    return EVKDataStore() + "/db/bkup/" + slot + "/db.bkp";
}

QString slotFolder(const QString& slot)
{
    return EVKDataStore() + "/db/bkup/" + slot;
}

// What the sqlite3 program answers for a query on a file.
QString sqlite3(const QString& file, const QString& query)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable("sqlite3"), {file, query});
    if (!process.waitForFinished(10000))
        return "sqlite3 did not finish";
    // Errors are appended to the output, so a damaged file yields its error message in the
    // comparison instead of a bare mismatch with an empty string.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

QDateTime at(const QString& text)
{
    // Text without an offset is read as local time.
    return QDateTime::fromString(text, Qt::ISODate);
}
}

// 2026-01-03 and 2026-01-10 are Saturdays (ISO weeks 1 and 2), 2026-01-07 a Wednesday.
class TestBackupAgent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void regularSchedule_data();
    void regularSchedule();
    void startUpCatchUp_data();
    void startUpCatchUp();
    void backupLandsInItsSlot_data();
    void backupLandsInItsSlot();
    void backupReplacesTheSlotsFileAndRow();
    void timersRetryTheStartAndTakeTheCatchUp();

private:
    void setInterval(const QString& interval);
    // The tests that call OnBackupTimer() themselves never run the event loop, so the agent's own
    // timers cannot interfere. Only the timer test runs it, and passes a short tick.
    std::unique_ptr<BackupAgent> agent(int tickMs = 60000);

    QTemporaryDir theBootstrap;
    // The agent asks for this value through a callback each time, so changing it moves the clock
    // of an agent that already exists.
    QDateTime theNow;
    int theIniWrites = 0;
};

void TestBackupAgent::initTestCase()
{
    TestFramework::init();
    QVERIFY(theBootstrap.isValid());
    QVERIFY(TestBootstrap::layFrameworkScripts(theBootstrap.path()));
    EVKInitDatabase("vorntest", theBootstrap.path(), false, "server", QString());
    QVERIFY(!QStandardPaths::findExecutable("sqlite3").isEmpty());
}

void TestBackupAgent::init()
{
    // QtTest calls this before every row, not just once per test function.
    setInterval("hourly");
    exec("delete from evk_backup");
}

void TestBackupAgent::setInterval(const QString& interval)
{
    // The counter changes the file even when two values have the same length.
    QVERIFY(TestFramework::writeFile(TestFramework::iniFile(),
                                     "[vorn]\nbackupinterval=" + interval.toUtf8() + "\n; " + QByteArray::number(++theIniWrites) + "\n"));
}

std::unique_ptr<BackupAgent> TestBackupAgent::agent(int tickMs)
{
    // The callback holds a pointer to this test object, so an agent must not outlive it; the tests
    // keep theirs local.
    return std::make_unique<BackupAgent>([this] { return theNow; }, tickMs);
}

void TestBackupAgent::regularSchedule_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("slot");
    // A slot is the cycle's letter and a number. For hourly backups the number is the hour in
    // which the backup is due, here 14.
    QTest::newRow("hourly: the next hour") << "hourly" << "2026-01-07T13:20:00" << "2026-01-07T14:00:00" << "h/14";
    // A backup due at midnight belongs to the daily cycle. Thursday's midnight has number 3, which
    // fits weekdays counted from Monday as 0.
    QTest::newRow("hourly: midnight counts as daily") << "hourly" << "2026-01-07T23:30:00" << "2026-01-08T00:00:00" << "d/3";
    // Saturday's midnight ranks above the daily cycle, even for an hourly agent. The number is the
    // ISO week, here 2.
    QTest::newRow("hourly: Saturday 00:00 counts as weekly") << "hourly" << "2026-01-09T23:30:00" << "2026-01-10T00:00:00" << "w/2";
    QTest::newRow("Daily counts as daily") << "Daily" << "2026-01-07T13:20:00" << "2026-01-08T00:00:00" << "d/3";
    QTest::newRow("daily, just after Friday's backup: Saturday counts as weekly") << "daily" << "2026-01-09T00:01:00" << "2026-01-10T00:00:00" << "w/2";
    // That Saturday's midnight has passed by 09:00, so the next one is a full week later, in week
    // 3.
    QTest::newRow("weekly on a Saturday: the next one") << "weekly" << "2026-01-10T09:00:00" << "2026-01-17T00:00:00" << "w/3";
    QTest::newRow("x counts as hourly") << "x" << "2026-01-07T13:20:00" << "2026-01-07T14:00:00" << "h/14";
}

void TestBackupAgent::regularSchedule()
{
    QFETCH(QString, interval);
    QFETCH(QString, now);
    QFETCH(QString, next);
    QFETCH(QString, slot);
    setInterval(interval);
    theNow = at(now);
    const auto backups = agent();
    // The constructor may have chosen a missed backup instead, depending on the last backup time.
    // Calling this explicitly replaces that choice with the regular schedule.
    backups->CalculateNextBackupTime();
    QCOMPARE(backups->NextBackupTime(), next);
    QCOMPARE(backups->BackupCycle(), slot.left(1));
    QCOMPARE(backups->BackupFolder(), slotFolder(slot));
}

void TestBackupAgent::startUpCatchUp_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("slot");
    // Now is Wednesday 13:20.
    QTest::newRow("last this hour: no catch-up") << "hourly" << "2026-01-07T13:00:00" << "2026-01-07T14:00:00" << "h/14";
    // The hour 13:00 began after the last backup at 12:00, so that backup was missed. It is due in
    // the past and is taken at the next timer call.
    QTest::newRow("last an hour ago: hourly catch-up") << "hourly" << "2026-01-07T12:00:00" << "2026-01-07T13:00:00" << "h/13";
    QTest::newRow("last yesterday: daily catch-up in yesterday's slot") << "hourly" << "2026-01-06T23:00:00" << "2026-01-07T00:00:00"
                                                                         << "d/1";
    QTest::newRow("daily agent: no hourly catch-up") << "daily" << "2026-01-07T12:00:00" << "2026-01-08T00:00:00" << "d/3";
    // The last backup is later than Saturday the 3rd, so no weekly one was missed, and a missed
    // daily one does not concern this agent.
    QTest::newRow("weekly agent: no daily catch-up") << "weekly" << "2026-01-06T23:00:00" << "2026-01-10T00:00:00" << "w/2";
    // Both a daily and a weekly backup were missed since Friday 23:00; the weekly one wins.
    QTest::newRow("last before Saturday: weekly catch-up") << "daily" << "2026-01-02T23:00:00" << "2026-01-03T00:00:00" << "w/1";
    QTest::newRow("no backup yet: weekly catch-up") << "hourly" << QString() << "2026-01-03T00:00:00" << "w/1";
}

void TestBackupAgent::startUpCatchUp()
{
    QFETCH(QString, interval);
    QFETCH(QString, last);
    QFETCH(QString, next);
    QFETCH(QString, slot);
    setInterval(interval);
    setLastBackupTime(last);
    theNow = at("2026-01-07T13:20:00");
    const auto backups = agent();
    // Read straight after construction, so this is the constructor's own choice.
    QCOMPARE(backups->NextBackupTime(), next);
    QCOMPARE(backups->BackupCycle(), slot.left(1));
    QCOMPARE(backups->BackupFolder(), slotFolder(slot));
}

void TestBackupAgent::backupLandsInItsSlot_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<bool>("analyzed");
    // The time recorded is the one at which the backup was due, 13:00, and not the 13:20 at which
    // it was really taken.
    QTest::newRow("hourly, not analysed") << "2026-01-07T12:00:00" << "h/13" << "2026-01-07T13:00:00" << false;
    QTest::newRow("daily, analysed") << "2026-01-06T23:00:00" << "d/1" << "2026-01-07T00:00:00" << true;
}

void TestBackupAgent::backupLandsInItsSlot()
{
    QFETCH(QString, last);
    QFETCH(QString, slot);
    QFETCH(QString, taken);
    QFETCH(bool, analyzed);
    // SQLite's ANALYZE stores its statistics in this table, so its return shows whether the agent
    // analysed the database. It has to be dropped first because an earlier row may have left it.
    exec("drop table if exists sqlite_stat1");
    setLastBackupTime(last);
    theNow = at("2026-01-07T13:20:00");
    const auto backups = agent();
    backups->OnBackupTimer();

    const QString file = slotFile(slot);
    QCOMPARE(sqlite3(file, "PRAGMA integrity_check;"), QString("ok"));
    // An empty database also passes the integrity check, so a row known to be in the source is
    // counted too.
    QCOMPARE(sqlite3(file, "select count(*) from evk_settings;"), QString("1"));
    QCOMPARE(rows("select backup_cycle || ' ' || backup_file as row from evk_backup", "row"),
             QStringList{slot.left(1) + " " + file});
    QCOMPARE(lastBackupTime(), taken);
    QCOMPARE(rows("select count(*) as n from sqlite_master where name = 'sqlite_stat1'", "n"), QStringList{analyzed ? "1" : "0"});
    QCOMPARE(backups->NextBackupTime(), QString("2026-01-07T14:00:00"));

    // Not due again until 14:00.
    QVERIFY(QFile::remove(file));
    theNow = at("2026-01-07T13:59:59");
    backups->OnBackupTimer();
    QVERIFY(!QFile::exists(file));
    QCOMPARE(lastBackupTime(), taken);
    theNow = at("2026-01-07T14:00:01");
    backups->OnBackupTimer();
    QCOMPARE(sqlite3(slotFile("h/14"), "PRAGMA integrity_check;"), QString("ok"));
    QCOMPARE(lastBackupTime(), QString("2026-01-07T14:00:00"));
}

void TestBackupAgent::backupReplacesTheSlotsFileAndRow()
{
    const QString file = slotFile("h/13");
    // If this text survived, sqlite3 would report that the file is not a database.
    QVERIFY(TestFramework::writeFile(file, "an old backup, not a database"));
    // The upper-case path shows that the slot's old row is found without regard to case. Only that
    // row is replaced; the one for h/12 must remain.
    exec("insert into evk_backup (backup_cycle, backup_file) values ('h', " + EVKSql::Quote(file.toUpper()) + ")");
    exec("insert into evk_backup (backup_cycle, backup_file) values ('h', " + EVKSql::Quote(slotFile("h/12")) + ")");
    setLastBackupTime("2026-01-07T12:00:00");
    theNow = at("2026-01-07T13:20:00");
    agent()->OnBackupTimer();

    QCOMPARE(sqlite3(file, "PRAGMA integrity_check;"), QString("ok"));
    QCOMPARE(rows("select backup_file from evk_backup order by backup_file", "backup_file"), (QStringList{slotFile("h/12"), file}));
}

void TestBackupAgent::timersRetryTheStartAndTakeTheCatchUp()
{
    // Without its settings table the start fails and is retried on every tick.
    QFile::remove(slotFile("h/13"));
    setLastBackupTime("2026-01-07T12:00:00");
    exec("alter table evk_settings rename to evk_settings_away");
    theNow = at("2026-01-07T13:20:00");
    const auto backups = agent(20);
    // At a tick of 20 ms this leaves room for several failed starts.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(slotFile("h/13")));
    QCOMPARE(rows("select count(*) as n from evk_backup", "n"), QStringList{"0"});

    // The same agent must recover by itself once the table is back, and then take the missed 13:00
    // backup.
    exec("alter table evk_settings_away rename to evk_settings");
    QTRY_COMPARE_WITH_TIMEOUT(lastBackupTime(), QString("2026-01-07T13:00:00"), 5000);
    QCOMPARE(sqlite3(slotFile("h/13"), "PRAGMA integrity_check;"), QString("ok"));
}

QTEST_GUILESS_MAIN(TestBackupAgent)
#include "tst_backupagent.moc"
