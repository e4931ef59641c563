#include "vorn/settingsscript.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evksql.h"

#include <QTextStream>

#include <set>
#include <vector>

namespace {
const QString kSeparator = QStringLiteral("/*sep*/");
const int kShownStatementLength = 60;

struct Table
{
    const char* name;
    QStringList columns;
    // Scope columns are written bare: integers, or NULL when empty.
    std::set<QString> bareColumns;
};

const std::vector<Table>& tables()
{
    static const std::vector<Table> all = {
        {"vorn_setting",
         {"id", "name", "value", "id_vorn_controller", "id_vorn_connection", "is_int", "is_connection_specific", "help_text"},
         {"id_vorn_controller", "id_vorn_connection"}},
        {"vorn_connection", {"id", "id_vorn_controller", "connection_key"}, {}},
        {"vorn_controller", {"id", "name"}, {}},
    };
    return all;
}

const Table* findTable(const QString& name)
{
    for (const Table& table : tables()) {
        if (name.compare(QLatin1String(table.name), Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

bool isInteger(const QString& text)
{
    int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (start >= text.size())
        return false;
    for (int i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString bareValue(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("NULL");
    // A scope column holding anything but a number is quoted, so the dump stays one statement.
    return isInteger(value) ? value : EVKSql::Quote(value);
}

void dumpTable(EVKSql& sql, const Table& table, QTextStream& out)
{
    out << "delete from " << table.name << "; " << kSeparator << "\n";
    sql.DatabaseRequest(QStringLiteral("select ") + table.columns.join(QLatin1Char(',')) + QStringLiteral(" from ")
                            + QLatin1String(table.name) + QLatin1Char('\n'),
                        EVKSql::eNoTransaction);
    std::vector<std::vector<QString>> columns;
    for (const QString& column : table.columns) {
        columns.emplace_back();
        EVKArgs::NamedArg(sql.SQLResult(), column, columns.back());
    }
    const size_t rows = columns.front().size();
    for (size_t row = 0; row < rows; ++row) {
        QStringList values;
        for (int i = 0; i < table.columns.size(); ++i) {
            const QString& value = columns[size_t(i)][row];
            values << (table.bareColumns.count(table.columns.at(i)) ? bareValue(value) : EVKSql::Quote(value));
        }
        out << "insert into " << table.name << "\n"
            << "(" << table.columns.join(QLatin1Char(',')) << ")\n"
            << "VALUES\n"
            << "(" << values.join(QLatin1Char(',')) << "); " << kSeparator << "\n";
    }
}

// A reader of one statement: white space between the tokens, keywords in any case.
class Cursor
{
public:
    explicit Cursor(const QString& text)
        : theText(text)
    {
    }

    void skipSpace()
    {
        while (thePos < theText.size() && theText.at(thePos).isSpace())
            ++thePos;
    }
    bool atEnd()
    {
        skipSpace();
        return thePos >= theText.size();
    }
    bool keyword(const char* word)
    {
        skipSpace();
        const QString expected = QString::fromLatin1(word);
        if (theText.midRef(thePos, expected.size()).compare(expected, Qt::CaseInsensitive) != 0)
            return false;
        const int end = thePos + expected.size();
        if (end < theText.size() && isNameCharacter(theText.at(end)))
            return false;
        thePos = end;
        return true;
    }
    bool symbol(QChar c)
    {
        skipSpace();
        if (thePos >= theText.size() || theText.at(thePos) != c)
            return false;
        ++thePos;
        return true;
    }
    QString name()
    {
        skipSpace();
        const int start = thePos;
        while (thePos < theText.size() && isNameCharacter(theText.at(thePos)))
            ++thePos;
        return theText.mid(start, thePos - start);
    }
    // A quoted text ('' inside for a quote), NULL or a decimal integer.
    bool literal()
    {
        skipSpace();
        if (thePos >= theText.size())
            return false;
        if (theText.at(thePos) == QLatin1Char('\''))
            return quoted();
        if (keyword("NULL"))
            return true;
        int pos = thePos;
        if (pos < theText.size() && (theText.at(pos) == QLatin1Char('-') || theText.at(pos) == QLatin1Char('+')))
            ++pos;
        const int digits = pos;
        while (pos < theText.size() && theText.at(pos).isDigit() && theText.at(pos).unicode() < 128)
            ++pos;
        if (pos == digits || (pos < theText.size() && isNameCharacter(theText.at(pos))))
            return false;
        thePos = pos;
        return true;
    }

private:
    static bool isNameCharacter(QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_')); }

    bool quoted()
    {
        for (int pos = thePos + 1; pos < theText.size(); ++pos) {
            if (theText.at(pos) != QLatin1Char('\''))
                continue;
            if (pos + 1 < theText.size() && theText.at(pos + 1) == QLatin1Char('\'')) {
                ++pos;
                continue;
            }
            thePos = pos + 1;
            return true;
        }
        return false;
    }

    const QString& theText;
    int thePos = 0;
};

bool endOfStatement(Cursor& cursor)
{
    cursor.symbol(QLatin1Char(';'));
    return cursor.atEnd();
}

bool isInsert(Cursor& cursor)
{
    if (!cursor.keyword("insert") || !cursor.keyword("into"))
        return false;
    const Table* table = findTable(cursor.name());
    if (!table || !cursor.symbol(QLatin1Char('(')))
        return false;
    std::set<QString> columns;
    do {
        const QString column = cursor.name().toLower();
        if (!table->columns.contains(column) || !columns.insert(column).second)
            return false;
    } while (cursor.symbol(QLatin1Char(',')));
    if (!cursor.symbol(QLatin1Char(')')) || !cursor.keyword("VALUES") || !cursor.symbol(QLatin1Char('(')))
        return false;
    size_t values = 0;
    do {
        if (!cursor.literal())
            return false;
        ++values;
    } while (cursor.symbol(QLatin1Char(',')));
    return values == columns.size() && cursor.symbol(QLatin1Char(')')) && endOfStatement(cursor);
}

bool isDelete(Cursor& cursor)
{
    return cursor.keyword("delete") && cursor.keyword("from") && findTable(cursor.name()) && endOfStatement(cursor);
}
}

QString SettingsScript::Dump(EVKSql& sql)
{
    QString text;
    QTextStream out(&text);
    for (const Table& table : tables())
        dumpTable(sql, table, out);
    out.flush();
    return text;
}

QString SettingsScript::Decode(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

QStringList SettingsScript::Statements(const QString& text)
{
    QStringList statements;
    for (const QString& part : text.split(kSeparator, Qt::SkipEmptyParts, Qt::CaseSensitive)) {
        if (part.size() > 2 && !part.trimmed().isEmpty())
            statements << part;
    }
    return statements;
}

bool SettingsScript::IsAllowed(const QString& statement)
{
    Cursor insert(statement);
    if (isInsert(insert))
        return true;
    Cursor remove(statement);
    return isDelete(remove);
}

void SettingsScript::Run(EVKSql& sql, const QStringList& statements, const QStringList& epilogue)
{
    for (const QString& statement : statements) {
        if (!IsAllowed(statement))
            EVKThrow(QStringLiteral("Statement not allowed in a settings file: ") + statement.trimmed().left(kShownStatementLength));
    }
    sql.DatabaseRequest(QStringLiteral("select 1\n"), EVKSql::eBeginTransaction);
    for (const QString& statement : statements)
        sql.DatabaseRequest(statement, EVKSql::eInTransaction);
    if (epilogue.isEmpty()) {
        sql.DatabaseRequest(QStringLiteral("select 1\n"), EVKSql::eCommitTransaction);
        return;
    }
    for (int i = 0; i < epilogue.size(); ++i)
        sql.DatabaseRequest(epilogue.at(i), i + 1 < epilogue.size() ? EVKSql::eInTransaction : EVKSql::eCommitTransaction);
}
