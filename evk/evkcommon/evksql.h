#pragma once

// The framework's SQLite access. A process has one connection, shared by every thread under one
// process-wide lock; each EVKSql object keeps only working state per thread (the SQL text being
// built, the rows of the last statement, saved row sets, the pending insert or update, the
// transaction flags). Values from outside go into SQL text only through Quote (or the Q
// builders) or as parsed integers.
//
//   sql.MakeSQLL("select name from t where id =", QString::number(id));
//   sql.DatabaseRequest(EVKSql::eNoTransaction);
//   const QString name = sql.NamedScalarArgFromVector("name");

#include "evk/evkcommon/evknode.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QTextStream>
#include <QWaitCondition>

#include <map>
#include <set>
#include <utility>
#include <vector>

class EVKDispatchThread;

class EVKSql
{
public:
    enum eTransactionControl {
        eNoTransaction = 0,
        eBeginTransaction = 1,  // begin on the connection before the statement
        eInTransaction = 2,     // part of the open transaction; a failure rolls it back
        eCommitTransaction = 3, // as 2, then commit
    };

    // One thread's working state in one object.
    struct data
    {
        data();
        data(const data&) = delete;
        data& operator=(const data&) = delete;

        // "column:i=<name>" per column, then "<name>:r=<value>" per row and column.
        std::vector<QString> theResult;
        QString theLastInsertId;
        std::vector<std::vector<QString>> theResultStack;
        QTextStream theSQLStream; // writes into theSQLText
        QString theSQLText;
        std::vector<QString> theInsertColumns;
        std::vector<QString> theInsertValues;
        QString theInsertTable;
        QString theInsertVerb;
        std::vector<QString> theUpdateColumns;
        std::vector<QString> theUpdateValues;
        QString theUpdateTable;
        QString theUpdateCondition;
        bool theTransactionStarted = false;
        bool theCancelled = false;    // set by SQLAbort, never cleared
        void* theWorkerThreadId = nullptr; // the thread this record's results were handed to
    };

    explicit EVKSql(const EVKNODE& node);
    // Drops every record; an open transaction of this object is not rolled back.
    ~EVKSql();
    EVKSql(const EVKSql&) = delete;
    EVKSql& operator=(const EVKSql&) = delete;

    // Opens the process's connection to <data store>/db/<sql/dbname> (the folder is created when
    // missing); closes an earlier one first. Failures go to the log only; statements then fail
    // with "Database error". foreignKeys switches SQLite's foreign-key checks on.
    static void InitDbms(bool foreignKeys);
    // Rolls back and closes the connection; with shuttingDown every later request fails with
    // "Shutting down" until the next InitDbms.
    static void TerminateDbms(bool shuttingDown);

    // The calling thread's SQL text, as a stream and as the string itself.
    QTextStream& _SQL();
    QString& _SQLAsString();

    // Runs the calling thread's SQL text (and empties it). Returns the number of rows read.
    // Throws EVKError "Shutting down", "Cancelled", "Timeout waiting for database connection"
    // (another record kept a transaction open longer than sql/poolwaittimeout seconds) or
    // "Database error" (the driver's text goes to the log only); or the dispatch thread's stop
    // state.
    int DatabaseRequest(eTransactionControl ctl);
    int DatabaseRequest(const QString& sql, eTransactionControl ctl);
    // Values bound to the statement's ":name" placeholders. The SQL log shows the statement with
    // its placeholders, so a secret (a password digest) goes in this way, never as SQL text.
    typedef std::vector<std::pair<QString, QString>> Bindings;
    int DatabaseRequest(eTransactionControl ctl, const Bindings& bound);
    int DatabaseRequest(const QString& sql, eTransactionControl ctl, const Bindings& bound);
    bool TransactionStarted();

    // The calling thread's rows; those of the worker thread once the record was handed over.
    std::vector<QString>& SQLResult();
    // The first value of the named column in the calling thread's rows; empty when none. Creates
    // no record.
    QString NamedScalarArgFromVector(const QString& name) const;
    // The last insert id of the calling thread's last successful statement; empty when none.
    QString GetLastInsertId() const;
    // Hands threadId's record over to the calling thread: threadId then reads the calling
    // thread's rows and must not run statements through this object itself.
    void SetWorkerThreadIdFor(void* threadId);

    // Cancels the node's database work: open transactions of its objects are rolled back and
    // every later request through them fails with "Cancelled".
    static void SQLAbort(const EVKNODE& node);
    // Throws the dispatch thread's state when it was asked to abandon its command or to end.
    void CheckDispatchThread() const;
    static bool Available();
    // Requests now waiting for another record's transaction; tests wait for one to be waiting.
    static int WaitingRequests();

    // Text builders (each appends to the calling thread's SQL text).
    // "'" + v with every "'" doubled + "'".
    static QString Quote(const QString& v);
    // A row id: the decimal integer the text is, blanks around it allowed. False, and id 0, for
    // any other text.
    static bool ParseId(const QString& text, qlonglong& id);
    // "NULL" for an empty text, else Quote(v).
    static QString Nullable(const QString& v);
    // " in (" + the quoted items, a line break after every fifth comma + ")\n".
    static QString In(const std::vector<QString>& items);
    // Empties the SQL text.
    void StartSQL();
    void MakeSQLL(const QString& s);                     // s + "\n"
    void MakeSQLL(const QString& s, const QString& t);   // s + " " + t + "\n"
    void MakeSQLQ(const QString& v);                     // Quote(v) + "\n"
    void MakeSQLQ(const QString& s, const QString& v);   // s + Quote(v) + "\n"
    // " in (" + the items as they stand + ")\n": only for SQL the caller made itself.
    void MakeSQLInL(std::vector<QString> items);
    // "in (" + each item as a double-quoted identifier + ")\n".
    void MakeSQLInQ(std::vector<QString> items);

    void MakeSQLInsert(const QString& table);
    void MakeSQLInsertOrReplace(const QString& table);
    void MakeSQLInsertQ(const QString& column, const QString& v); // the value quoted
    void MakeSQLInsertL(const QString& column, const QString& v); // the value as SQL text
    void MakeSQLInsertEnd();
    // condition: the SQL text after "where".
    void MakeSQLUpdate(const QString& table, const QString& condition);
    void MakeSQLUpdateQ(const QString& column, const QString& v);
    void MakeSQLUpdateL(const QString& column, const QString& v);
    void MakeSQLUpdateEnd();

    // The result stack of the calling thread.
    void PushResult();
    void ClearResult();
    void PopResult();
    void PopResultConcatenate();
    void PopResultConcatenateAll();

    static QSqlDatabase theSQLDatabase;
    static QString theDBName;
    static bool theForeignKeySuport;

private:
    // The calling thread's record, made when missing; the lock must be held. Asserts that the
    // record was not handed to a worker.
    data& LockedRecord();
    data& LockedRecordFor(void* threadId);
    const data* LockedFind(void* threadId) const;
    void LockedAppend(const QString& text);

    static void WaitForOtherTransactions(const data& own, QMutexLocker& lock);
    int Run(data& record, const QString& sql, eTransactionControl ctl, const Bindings& bound, QMutexLocker& lock);
    static bool Execute(data& record, const QString& sql, const Bindings& bound, int& rows, QString& error);

    static QMutex _theSQLMutex;
    static QWaitCondition _theSQLCondition;
    static bool theShuttingDown;
    static int theWaitingRequests;
    static std::set<EVKSql*> theEVKSql;

    std::map<void*, data> theThreadData;

protected:
    EVKDispatchThread* theDispatchThread;
    EVKNODE theClientNode;
};
