#include "evk/evkcommon/evkinitdatabase.h"

#include "evk/evkcommon/evkclientpart.h"
#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evksql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace {
const int kFirstLateScript = 900;
const QString kAlways = QStringLiteral("_always_");
const QString kGuard = QStringLiteral("#evkpragma");

QString schemaFolder(const QString& bootstrap, const QString& name)
{
    return ConcatNativePath(ConcatNativePath(bootstrap, QStringLiteral("dbms")), name);
}

// The first three characters of the file name as a decimal number; 0 when they are not one.
int scriptNumber(const QString& fileName)
{
    bool isNumber = false;
    const int number = fileName.left(3).toInt(&isNumber, 10);
    return isNumber ? number : 0;
}

void createControlTable(EVKSql& sql)
{
    sql._SQL() << "create table evk_schema_control " << Qt::endl
               << "( " << Qt::endl
               << "id INTEGER PRIMARY KEY AUTOINCREMENT, " << Qt::endl
               << "entry VARCHAR(30) NOT NULL, " << Qt::endl
               << "timestamp DATETIME NOT NULL " << Qt::endl
               << ") " << Qt::endl;
    sql.DatabaseRequest(EVKSql::eInTransaction);
    sql._SQL() << "create unique index evk_schema_control_ixa on evk_schema_control (entry) " << Qt::endl;
    sql.DatabaseRequest(EVKSql::eInTransaction);
}

bool alreadyApplied(EVKSql& sql, const QString& fileName)
{
    // The underscores are escaped: as LIKE wildcards they would also match names such as
    // "005_alwaysvisible", which would then run again at every update.
    sql._SQL() << "select 1 from evk_schema_control where entry not like '%\\_always\\_%' escape '\\' AND entry = "
               << EVKSql::Quote(fileName) << Qt::endl;
    return sql.DatabaseRequest(EVKSql::eInTransaction) > 0;
}

void recordApplied(EVKSql& sql, const QString& fileName)
{
    sql._SQL() << "insert or replace into evk_schema_control (entry, timestamp) values  (" << EVKSql::Quote(fileName)
               << ", datetime('now') )" << Qt::endl;
    sql.DatabaseRequest(EVKSql::eInTransaction);
}

// The script's text up to its first zero byte, cut at every "/*sep*/".
QStringList readStatements(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw 1;
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes).split(QStringLiteral("/*sep*/"), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

void runStatement(EVKSql& sql, QString statement)
{
    if (EVKPragma(sql, statement))
        return;
    // Qt's driver refuses a statement without SQL in it, so the blank piece after a final
    // "/*sep*/" would fail the whole update.
    if (statement.trimmed().isEmpty())
        return;
    sql.DatabaseRequest(statement, EVKSql::eInTransaction);
}

void commitAndBegin(EVKSql& sql, bool beginAgain)
{
    sql.DatabaseRequest(QStringLiteral("select 1\n"), EVKSql::eCommitTransaction);
    if (beginAgain)
        sql.DatabaseRequest(QStringLiteral("select 1\n"), EVKSql::eBeginTransaction);
}

// A failed statement has rolled its pass back already; a script that could not be read or a
// malformed guard leaves the pass open, and it must not stay half-done on the shared connection.
void rollBackOpenPass(EVKSql& sql)
{
    if (!sql.TransactionStarted())
        return;
    try {
        sql.DatabaseRequest(QStringLiteral("rollback\n"), EVKSql::eNoTransaction);
    } catch (...) {
        // Only a failed reconnect ends up here, and closing the connection rolled back as well.
    }
}
}

void ProcessSchemaFolder(EVKSql& sql, const QString& folder, bool, bool latePass)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const bool late = scriptNumber(name) >= kFirstLateScript;
        if (late != latePass)
            continue;
        if (alreadyApplied(sql, name))
            continue;
        for (const QString& statement : readStatements(ConcatNativePath(folder, name)))
            runStatement(sql, statement);
        if (!name.contains(kAlways))
            recordApplied(sql, name);
    }
}

bool EVKPragma(EVKSql& sql, QString& statement)
{
    if (!statement.contains(kGuard))
        return false;
    statement.remove(QLatin1Char('\r'));
    QStringList lines = statement.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (lines.isEmpty())
        return false;

    const QString guard = lines.takeFirst();
    const QStringList words = guard.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    const QString test = words.value(1);
    if (test != QLatin1String("no_column") && test != QLatin1String("has_column"))
        return false;
    const QStringList target = words.value(2).split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (words.size() < 3 || target.size() < 2)
        EVKThrow(QStringLiteral("Malformed schema guard: ") + guard);
    const QString& table = target.at(0);
    const QString& column = target.at(1);

    sql.DatabaseRequest(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'), EVKSql::eNoTransaction);
    const EVKParsedArgs info(sql.SQLResult());
    const std::vector<QString>& columns = info.NamedVector(QStringLiteral("name"));
    const bool found = std::find(columns.begin(), columns.end(), column) != columns.end();

    statement.clear();
    for (const QString& line : lines)
        statement += line + QLatin1Char('\n');
    return test == QLatin1String("has_column") ? !found : found;
}

void EVKRequireSchemaFolder(const QString& bootstrap, const QString& name)
{
    const QString folder = schemaFolder(bootstrap, name);
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        EVKThrow(QStringLiteral("Bootstrap folder missing or unreadable: ") + folder);
}

bool EVKDatabaseHasSchema(const QString& file)
{
    if (QFileInfo(file).size() == 0)
        return false;
    const QString name = QStringLiteral("evk_schema_probe");
    bool recorded = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(file);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (database.open()) {
            QSqlQuery query(QStringLiteral("select count(*) from evk_schema_control"), database);
            recorded = query.next() && query.value(0).toLongLong() > 0;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return recorded;
}

void EVKInitDatabase(const QString& program, const QString& bootstrap, bool flag, const QString& level,
                     const QString& buildLevel)
{
    EVKRequireSchemaFolder(bootstrap, QStringLiteral("evk"));
    const QString callerName = _EVKGetProgramNameBase();
    EVKSetProgramName(program);
    EVKSetDataFolder(program, buildLevel);
    EVKSetUseAllUsers(level == QLatin1String("server"));
    EVKSql::InitDbms(false);

    {
        EVKSql sql(EVKNODE(0, QString()));
        sql._SQL() << "select 1 from sqlite_master where name = 'evk_schema_control' and type = 'table'" << Qt::endl;
        if (sql.DatabaseRequest(EVKSql::eBeginTransaction) == 0)
            createControlTable(sql);

        try {
            ProcessSchemaFolder(sql, schemaFolder(bootstrap, QStringLiteral("evk")), flag, false);
            ProcessSchemaFolder(sql, schemaFolder(bootstrap, program), flag, false);
            commitAndBegin(sql, true);
            ProcessSchemaFolder(sql, schemaFolder(bootstrap, program), flag, true);
            commitAndBegin(sql, false);
        } catch (...) {
            rollBackOpenPass(sql);
            // A window-less program shows no warning: the log carries it.
            EVKLog(EVKLog::Err) << "Failed updating database";
            EVKClientPart::Instance().Warn(QStringLiteral("Failed updating database"));
            throw 1;
        }
    }

    EVKSetProgramName(callerName);
    EVKSql::InitDbms(true);
}
