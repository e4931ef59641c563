#include "evk/evkcommon/evksql.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkdatastore.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksettings.h"

#include "evk/evkcomms/evkdispatchthread.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <atomic>

QSqlDatabase EVKSql::theSQLDatabase;
QString EVKSql::theDBName;
bool EVKSql::theForeignKeySuport = false;
QMutex EVKSql::_theSQLMutex;
QWaitCondition EVKSql::_theSQLCondition;
bool EVKSql::theShuttingDown = false;
int EVKSql::theWaitingRequests = 0;
std::set<EVKSql*> EVKSql::theEVKSql;

namespace {
const int kConnectionNumber = 0;
const int kWaitSliceMs = 10;

QString connectionName()
{
    return QStringLiteral("evk_connection__") + QString::number(kConnectionNumber);
}

QString sqlSetting(const char* key, const QString& defaultValue)
{
    return EVKSettings::GetSetting(QStringLiteral("sql"), QString::fromLatin1(key), defaultValue);
}

// Read once, on the first wait of the process.
int poolWaitTimeoutSeconds()
{
    static const int seconds = EVKSettings::GetSetting(QStringLiteral("sql"), QStringLiteral("poolwaittimeout"), 60);
    return seconds;
}

void* currentThreadKey()
{
    return QThread::currentThreadId();
}
}

EVKSql::data::data()
{
    theSQLStream.setString(&theSQLText, QIODevice::ReadWrite);
}

EVKSql::EVKSql(const EVKNODE& node)
    : theDispatchThread(nullptr)
    , theClientNode(node)
{
    QMutexLocker lock(&_theSQLMutex);
    LockedRecord();
    theEVKSql.insert(this);
}

EVKSql::~EVKSql()
{
    QMutexLocker lock(&_theSQLMutex);
    theEVKSql.erase(this);
    theThreadData.clear();
}

EVKSql::data& EVKSql::LockedRecordFor(void* threadId)
{
    // try_emplace builds the record in place: it holds a stream bound to its own text.
    return theThreadData.try_emplace(threadId).first->second;
}

EVKSql::data& EVKSql::LockedRecord()
{
    data& _d = LockedRecordFor(currentThreadKey());
    EVK_ASSERT_AT(!_d.theWorkerThreadId, "EVKSql", "evkcommon/evksql", __LINE__);
    return _d;
}

const EVKSql::data* EVKSql::LockedFind(void* threadId) const
{
    const auto found = theThreadData.find(threadId);
    return found == theThreadData.end() ? nullptr : &found->second;
}

void EVKSql::InitDbms(bool foreignKeys)
{
    // Two threads may reconnect at once after failed statements.
    static std::atomic<bool> first{false};
    if (first.exchange(true))
        TerminateDbms(false);

    QMutexLocker lock(&_theSQLMutex);
    EVKLog(EVKLog::Trc) << "EVKSql::InitDbms()";
    theShuttingDown = false;
    theForeignKeySuport = foreignKeys;

    const QString sqlite = QStringLiteral("QSQLITE");
    const QString driver = sqlSetting("driver", sqlite);
    if (driver == sqlite)
        EVKLog(EVKLog::Trc) << "Run() driver == \"QSQLITE\"";
    theSQLDatabase = QSqlDatabase::addDatabase(driver, connectionName());
    if (!theSQLDatabase.isValid()) {
        EVKLog(EVKLog::Err) << "QSqlDatabase !valid";
        return;
    }

    const QString user = sqlSetting("user", QStringLiteral("admin"));
    const QString password = sqlSetting("password", QString());
    const QString host = sqlSetting("host", QHostInfo::localHostName());
    const QString folder = ConcatNativePath(EVKDataStore(), QStringLiteral("db"));
    EVKLog(EVKLog::Dbg) << "dbpath=" << folder;

    QString name = sqlSetting("dbname", _EVKGetProgramNameBase() + QStringLiteral(".db"));
    EVKLog(EVKLog::Dbg) << "dbname=" << name;
    theDBName = name;
    if (sqlSetting("driver", sqlite) == sqlite) {
        name = ConcatNativePath(folder, name);
        if (!QDir(folder).exists())
            QDir().mkpath(folder);
    }

    EVKLog(EVKLog::Trc) << "Connecting to " << name << " @ " << host << "(#" << kConnectionNumber << ") ...";
    theSQLDatabase.setDatabaseName(name);
    theSQLDatabase.setHostName(host);
    if (!theSQLDatabase.open(user, password)) {
        EVKLog(EVKLog::Sql) << "QSqlDatabase connect failed";
        return;
    }
    // Programs named qz... keep SQLite's default.
    if (!_EVKGetProgramNameBase().startsWith(QLatin1String("qz")) && foreignKeys)
        QSqlQuery(theSQLDatabase).exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
}

void EVKSql::TerminateDbms(bool shuttingDown)
{
    EVKLog(EVKLog::Trc) << "EVKSql::DBDisconnect()";
    QMutexLocker lock(&_theSQLMutex);
    if (shuttingDown)
        theShuttingDown = true;
    if (theSQLDatabase.isOpen())
        theSQLDatabase.rollback();
    theSQLDatabase.close();
    // Qt keeps the connection while any handle to it lives: drop ours before removing it.
    theSQLDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName());
    EVKLog(EVKLog::Sql) << "Disconnect  (#" << kConnectionNumber << ") ok.\n";
}

QTextStream& EVKSql::_SQL()
{
    QMutexLocker lock(&_theSQLMutex);
    return LockedRecord().theSQLStream;
}

QString& EVKSql::_SQLAsString()
{
    QMutexLocker lock(&_theSQLMutex);
    return LockedRecord().theSQLText;
}

int EVKSql::DatabaseRequest(eTransactionControl ctl)
{
    return DatabaseRequest(ctl, Bindings());
}

int EVKSql::DatabaseRequest(eTransactionControl ctl, const Bindings& bound)
{
    QString sql;
    {
        QMutexLocker lock(&_theSQLMutex);
        sql.swap(LockedRecord().theSQLText);
    }
    return DatabaseRequest(sql, ctl, bound);
}

int EVKSql::DatabaseRequest(const QString& sql, eTransactionControl ctl)
{
    return DatabaseRequest(sql, ctl, Bindings());
}

int EVKSql::DatabaseRequest(const QString& sql, eTransactionControl ctl, const Bindings& bound)
{
    {
        QMutexLocker lock(&_theSQLMutex);
        if (theShuttingDown)
            EVKThrow(QStringLiteral("Shutting down"));
    }

    QMutexLocker lock(&_theSQLMutex);
    data& record = LockedRecord();
    if (record.theCancelled)
        EVKThrow(QStringLiteral("Cancelled"));
    WaitForOtherTransactions(record, lock);
    CheckDispatchThread();
    record.theResult.clear();
    EVKLog(EVKLog::Sql) << "theTransactionStarted = " << (record.theTransactionStarted ? "true" : "false");
    EVKLog(EVKLog::Sql) << sql;

    int rows = 0;
    try {
        rows = Run(record, sql, ctl, bound, lock);
    } catch (...) {
        // A failed request holds no transaction: a flag left set would make every other
        // record wait for a commit its caller, told of the failure, never sends.
        if (ctl != eNoTransaction && record.theTransactionStarted) {
            record.theTransactionStarted = false;
            theSQLDatabase.rollback();
        }
        EVKThrow(QStringLiteral("Database error"));
    }
    CheckDispatchThread();
    _theSQLCondition.wakeAll();
    return rows;
}

// A transaction spanning several requests is exclusive: requests through every other record
// wait for it, also those of the calling thread through another object.
void EVKSql::WaitForOtherTransactions(const data& own, QMutexLocker& lock)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool otherOpen = false;
        for (const EVKSql* object : theEVKSql) {
            for (const auto& entry : object->theThreadData)
                otherOpen |= &entry.second != &own && entry.second.theTransactionStarted;
        }
        if (!otherOpen)
            return;
        if (waited.elapsed() / 1000 > poolWaitTimeoutSeconds())
            EVKThrow(QStringLiteral("Timeout waiting for database connection"));
        ++theWaitingRequests;
        _theSQLCondition.wait(lock.mutex(), kWaitSliceMs);
        --theWaitingRequests;
    }
}

int EVKSql::WaitingRequests()
{
    QMutexLocker lock(&_theSQLMutex);
    return theWaitingRequests;
}

// Every exception leaving here becomes "Database error" in DatabaseRequest.
int EVKSql::Run(data& record, const QString& sql, eTransactionControl ctl, const Bindings& bound, QMutexLocker& lock)
{
    if (ctl == eBeginTransaction) {
        if (!theSQLDatabase.transaction())
            EVKThrow(QStringLiteral("Database error - transaction sequence error"));
        record.theTransactionStarted = true;
    }

    int rows = 0;
    QString error;
    if (!Execute(record, sql, bound, rows, error)) {
        EVKLog(EVKLog::Err) << sql;
        EVKLog(EVKLog::Err) << error;
        bool retried = false;
        if (ctl == eInTransaction || ctl == eCommitTransaction) {
            record.theTransactionStarted = false;
            theSQLDatabase.rollback();
        } else {
            // Outside a transaction a failure may be a broken connection: reconnect and try once
            // more.
            lock.unlock();
            TerminateDbms(false);
            InitDbms(theForeignKeySuport);
            lock.relock();
            // The new connection has no transaction: one the request opened is opened again, so
            // the statements after it still commit or roll back as one.
            if (ctl == eBeginTransaction && !theSQLDatabase.transaction())
                EVKThrow(QStringLiteral("Database error - transaction sequence error"));
            retried = Execute(record, sql, bound, rows, error);
        }
        if (!retried) {
            qDebug() << error;
            EVKThrow(QStringLiteral("Database error"));
        }
    }

    if (ctl == eCommitTransaction) {
        record.theTransactionStarted = false;
        if (!theSQLDatabase.commit()) {
            theSQLDatabase.rollback();
            EVKThrow(QStringLiteral("Database error"));
        }
    }
    return rows;
}

// Runs one statement with a query object of its own and reads its rows into the record. False,
// with the driver's text, when the statement fails.
bool EVKSql::Execute(data& record, const QString& sql, const Bindings& bound, int& rows, QString& error)
{
    QSqlQuery query(theSQLDatabase);
    bool done = false;
    if (bound.empty()) {
        done = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const auto& value : bound)
            query.bindValue(value.first, value.second);
        done = query.exec();
    }
    if (!done) {
        error = query.lastError().databaseText();
        return false;
    }
    rows = 0;
    if (query.isSelect() && query.isActive()) {
        const QSqlRecord columns = query.record();
        const int count = columns.count();
        std::vector<QString> names;
        names.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            names.push_back(columns.fieldName(i));
            EVKArgs::MakeIndexedArg(record.theResult, QStringLiteral("column"), unsigned(i), names.back());
        }
        while (query.next()) {
            for (int i = 0; i < count; ++i)
                EVKArgs::MakeIndexedArg(record.theResult, names[size_t(i)], unsigned(rows), query.value(i).toString());
            ++rows;
        }
        if (query.lastError().isValid()) {
            EVKLog(EVKLog::Err) << query.lastError().databaseText();
            EVKThrow(QStringLiteral("Database error"));
        }
    }
    record.theLastInsertId = query.lastInsertId().toString();
    return true;
}

bool EVKSql::TransactionStarted()
{
    QMutexLocker lock(&_theSQLMutex);
    return LockedRecord().theTransactionStarted;
}

std::vector<QString>& EVKSql::SQLResult()
{
    QMutexLocker lock(&_theSQLMutex);
    data& own = LockedRecordFor(currentThreadKey());
    if (own.theWorkerThreadId)
        return LockedRecordFor(own.theWorkerThreadId).theResult;
    return own.theResult;
}

QString EVKSql::NamedScalarArgFromVector(const QString& name) const
{
    QMutexLocker lock(&_theSQLMutex);
    const data* own = LockedFind(currentThreadKey());
    return own ? EVKArgs::NamedScalarArgFromVector(own->theResult, name) : QString();
}

QString EVKSql::GetLastInsertId() const
{
    QMutexLocker lock(&_theSQLMutex);
    const data* own = LockedFind(currentThreadKey());
    return own ? own->theLastInsertId : QString();
}

void EVKSql::SetWorkerThreadIdFor(void* threadId)
{
    QMutexLocker lock(&_theSQLMutex);
    const auto found = theThreadData.find(threadId);
    if (found != theThreadData.end())
        found->second.theWorkerThreadId = currentThreadKey();
}

void EVKSql::SQLAbort(const EVKNODE& node)
{
    QMutexLocker lock(&_theSQLMutex);
    for (EVKSql* object : theEVKSql) {
        if (object->theClientNode.first != node.first || object->theClientNode.second != node.second)
            continue;
        for (auto& entry : object->theThreadData) {
            data& record = entry.second;
            if (record.theTransactionStarted) {
                theSQLDatabase.rollback();
                record.theTransactionStarted = false;
            }
            record.theCancelled = true;
        }
    }
}

void EVKSql::CheckDispatchThread() const
{
    if (!theDispatchThread)
        return;
    const int state = theDispatchThread->_TerminationCheck();
    if (state != 0)
        throw EVKDispatchThread::eState(state);
}

bool EVKSql::Available()
{
    return true;
}
