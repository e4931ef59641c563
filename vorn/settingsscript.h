#pragma once

// The settings dump file "vorn_dump.sql": the tables vorn_setting, vorn_connection and
// vorn_controller as SQL statements, each followed by "/*sep*/". The same text is run back by
// loadsettings and by the start-up autoload, which accept only the statement forms a dump holds:
// "delete from <table>;" and "insert into <table> (<columns>) VALUES (<literals>);" for those
// three tables, with quoted texts, NULL and integers as the only values.

#include <QByteArray>
#include <QString>
#include <QStringList>

class EVKSql;

class SettingsScript
{
public:
    // The dump of the three tables, in that order, rows as the database returns them.
    static QString Dump(EVKSql& sql);

    // The text of a file up to its first NUL byte, as UTF-8.
    static QString Decode(const QByteArray& bytes);
    // The parts between the separators that hold a statement: longer than 2 characters and not
    // only white space.
    static QStringList Statements(const QString& text);
    // Whether the statement is one of the dump's forms.
    static bool IsAllowed(const QString& statement);

    // Checks every statement, then runs them and then the epilogue in one transaction. A
    // statement of another form throws "Statement not allowed in a settings file: " and its
    // start, before anything runs; a failing statement rolls everything back ("Database error").
    static void Run(EVKSql& sql, const QStringList& statements, const QStringList& epilogue = QStringList());
};
