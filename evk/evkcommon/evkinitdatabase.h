#pragma once

// Creates or upgrades a program's database from the SQL scripts of a bootstrap folder B:
// B/dbms/evk holds the framework's scripts, B/dbms/<program name> the program's. Scripts are the
// "*.sqlite" files, in name order; each runs once and is recorded in evk_schema_control, except
// those whose name contains "_always_", which run at every update. A script is cut into
// statements at "/*sep*/"; a statement may start with a guard line
//
//   #evkpragma has_column <table>.<column>      (or no_column)
//
// that runs it only when the table has (lacks) the column. The framework's scripts and the
// program's scripts numbered up to 899 run in one transaction, the program's from 900 in a second.

#include <QString>

class EVKSql;

// Opens the database of program name `program` (which selects the data folder and, by default,
// the file name) and brings it up to date from bootstrap, then reopens the shared connection for
// the calling program. level "server" selects the all-users data root. A bootstrap folder without
// a readable dbms/evk throws as EVKRequireSchemaFolder does, before the database is opened, so no
// file is made; a program's own folder is optional here. Other errors before the script passes
// propagate as thrown by the SQL layer; a failure in the passes (a failing
// statement, an unreadable script, a malformed guard line) rolls its pass back, logs "Failed
// updating database" as an error line and throws the integer 1. A failed late pass keeps the
// committed main pass.
void EVKInitDatabase(const QString& program, const QString& bootstrap, bool flag, const QString& level,
                     const QString& buildLevel);

// Throws EVKError "Bootstrap folder missing or unreadable: <folder>" unless bootstrap/dbms/<name>
// is a folder that can be read.
void EVKRequireSchemaFolder(const QString& bootstrap, const QString& name);

// True when the SQLite file records at least one applied schema script; false for a file that is
// missing, empty, no database or holds no schema record (one left by a start that had no
// bootstrap folder). Opens the file read-only on a connection of its own.
bool EVKDatabaseHasSchema(const QString& file);

// Runs the scripts of one pass from one folder: numbers up to 899 in the main pass, from 900 in
// the late pass. Throws the integer 1 for a script that cannot be read.
void ProcessSchemaFolder(EVKSql& sql, const QString& folder, bool flag, bool latePass);

// Evaluates a statement's guard line: true when the statement is to be skipped. A guarded
// statement that is to run is rewritten without its guard line; a statement whose first line
// names no known test runs as it stands (without carriage returns).
bool EVKPragma(EVKSql& sql, QString& statement);
