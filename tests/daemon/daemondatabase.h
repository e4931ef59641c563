#pragma once

// The daemon's database inside a test process: the bootstrap folder laid under the test's root
// by the shared lay script, then the daemon's own schema update. Needs TestFramework::init("vorn")
// first, so that the reopened connection is the daemon's file.

#include "testframework.h"
#include "vornbootstrap.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evksql.h"
#include "vorn/vorndatabase.h"

#include <QStringList>

inline bool createDaemonDatabase(QString* error)
{
    if (!VornBootstrap::lay(TestFramework::root(), error))
        return false;
    char name[] = "vorn";
    char* argv[] = {name, nullptr};
    if (UpdateDatabase(1, argv))
        return true;
    *error = QStringLiteral("the schema update failed");
    return false;
}

// Runs one statement on the process's own database user; the values of a column, in row order.
inline QStringList queryColumn(const QString& statement, const QString& column)
{
    EVKSql sql(EVKNODE(0, QString()));
    sql.DatabaseRequest(statement, EVKSql::eNoTransaction);
    std::vector<QString> values;
    EVKArgs::NamedArg(sql.SQLResult(), column, values);
    return QStringList(values.begin(), values.end());
}

inline void execute(const QString& statement)
{
    EVKSql sql(EVKNODE(0, QString()));
    sql.DatabaseRequest(statement, EVKSql::eNoTransaction);
}
