// EVKSql's SQL text builders and the per-thread result stack.

#include "evk/evkcommon/evksql.h"

#include "evk/evkcommon/evkassert.h"

#include <QRegularExpression>

namespace {
// Items joined by ",", with a line break after the comma before items 5, 10, 15 ...
QString joinList(const std::vector<QString>& items)
{
    QString text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char(',');
            if (i % 5 == 0)
                text += QLatin1Char('\n');
        }
        text += items[i];
    }
    return text;
}

QString joinComma(const std::vector<QString>& items)
{
    QString text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += items[i];
    }
    return text;
}

// A double-quoted SQL identifier; an embedded double quote is doubled so that no item can end
// the identifier early.
QString quoteIdentifier(QString item)
{
    item.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + item + QLatin1Char('"');
}
}

QString EVKSql::Quote(const QString& v)
{
    QString text = v;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

bool EVKSql::ParseId(const QString& text, qlonglong& id)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    bool ok = decimal.match(trimmed).hasMatch();
    id = ok ? trimmed.toLongLong(&ok, 10) : 0;
    return ok;
}

QString EVKSql::Nullable(const QString& v)
{
    return v.isEmpty() ? QStringLiteral("NULL") : Quote(v);
}

QString EVKSql::In(const std::vector<QString>& items)
{
    std::vector<QString> quoted;
    quoted.reserve(items.size());
    for (const QString& item : items)
        quoted.push_back(Quote(item));
    return QStringLiteral(" in (") + joinList(quoted) + QStringLiteral(")\n");
}

void EVKSql::LockedAppend(const QString& text)
{
    LockedRecord().theSQLText += text;
}

void EVKSql::StartSQL()
{
    QMutexLocker lock(&_theSQLMutex);
    LockedRecord().theSQLText.clear();
}

void EVKSql::MakeSQLL(const QString& s)
{
    QMutexLocker lock(&_theSQLMutex);
    LockedAppend(s + QLatin1Char('\n'));
}

void EVKSql::MakeSQLL(const QString& s, const QString& t)
{
    QMutexLocker lock(&_theSQLMutex);
    LockedAppend(s + QLatin1Char(' ') + t + QLatin1Char('\n'));
}

void EVKSql::MakeSQLQ(const QString& v)
{
    QMutexLocker lock(&_theSQLMutex);
    LockedAppend(Quote(v) + QLatin1Char('\n'));
}

void EVKSql::MakeSQLQ(const QString& s, const QString& v)
{
    QMutexLocker lock(&_theSQLMutex);
    LockedAppend(s + Quote(v) + QLatin1Char('\n'));
}

void EVKSql::MakeSQLInL(std::vector<QString> items)
{
    QMutexLocker lock(&_theSQLMutex);
    LockedAppend(QStringLiteral(" in (") + joinList(items) + QStringLiteral(")\n"));
}

void EVKSql::MakeSQLInQ(std::vector<QString> items)
{
    for (QString& item : items)
        item = quoteIdentifier(item);
    QMutexLocker lock(&_theSQLMutex);
    LockedAppend(QStringLiteral("in (") + joinList(items) + QStringLiteral(")\n"));
}

void EVKSql::MakeSQLInsert(const QString& table)
{
    QMutexLocker lock(&_theSQLMutex);
    data& _d = LockedRecord();
    _d.theInsertVerb = QStringLiteral("insert into ");
    _d.theInsertTable = table;
    _d.theInsertColumns.clear();
    _d.theInsertValues.clear();
}

void EVKSql::MakeSQLInsertOrReplace(const QString& table)
{
    MakeSQLInsert(table);
    QMutexLocker lock(&_theSQLMutex);
    LockedRecord().theInsertVerb = QStringLiteral("insert or replace into ");
}

void EVKSql::MakeSQLInsertQ(const QString& column, const QString& v)
{
    MakeSQLInsertL(column, Quote(v));
}

void EVKSql::MakeSQLInsertL(const QString& column, const QString& v)
{
    QMutexLocker lock(&_theSQLMutex);
    data& _d = LockedRecord();
    _d.theInsertColumns.push_back(column);
    _d.theInsertValues.push_back(v);
}

void EVKSql::MakeSQLInsertEnd()
{
    QMutexLocker lock(&_theSQLMutex);
    data& _d = LockedRecord();
    _d.theSQLText += _d.theInsertVerb + _d.theInsertTable + QStringLiteral("(\n") + joinComma(_d.theInsertColumns)
                     + QStringLiteral(")\nvalues\n(") + joinComma(_d.theInsertValues) + QStringLiteral(")\n");
}

void EVKSql::MakeSQLUpdate(const QString& table, const QString& condition)
{
    QMutexLocker lock(&_theSQLMutex);
    data& _d = LockedRecord();
    _d.theUpdateTable = table;
    _d.theUpdateCondition = condition;
    _d.theUpdateColumns.clear();
    _d.theUpdateValues.clear();
}

void EVKSql::MakeSQLUpdateQ(const QString& column, const QString& v)
{
    MakeSQLUpdateL(column, Quote(v));
}

void EVKSql::MakeSQLUpdateL(const QString& column, const QString& v)
{
    QMutexLocker lock(&_theSQLMutex);
    data& _d = LockedRecord();
    _d.theUpdateColumns.push_back(column);
    _d.theUpdateValues.push_back(v);
}

void EVKSql::MakeSQLUpdateEnd()
{
    QMutexLocker lock(&_theSQLMutex);
    data& _d = LockedRecord();
    QString text = QStringLiteral("update ") + _d.theUpdateTable + QStringLiteral(" set ");
    for (size_t k = 0; k < _d.theUpdateColumns.size(); ++k) {
        if (k > 0)
            text += QLatin1Char(',');
        text += _d.theUpdateColumns[k] + QLatin1Char('=') + _d.theUpdateValues[k];
    }
    _d.theSQLText += text + QStringLiteral("\nwhere ") + _d.theUpdateCondition + QLatin1Char('\n');
}

void EVKSql::PushResult()
{
    QMutexLocker lock(&_theSQLMutex);
    data& _d = LockedRecord();
    _d.theResultStack.push_back(_d.theResult);
}

void EVKSql::ClearResult()
{
    QMutexLocker lock(&_theSQLMutex);
    LockedRecord().theResult.clear();
}

void EVKSql::PopResult()
{
    QMutexLocker lock(&_theSQLMutex);
    data& _d = LockedRecord();
    EVK_ASSERT_AT(_d.theResultStack.size(), "EVKSql::PopResult", "evkcommon/evksql", __LINE__);
    _d.theResult = std::move(_d.theResultStack.back());
    _d.theResultStack.pop_back();
}

void EVKSql::PopResultConcatenate()
{
    QMutexLocker lock(&_theSQLMutex);
    data& _d = LockedRecord();
    EVK_ASSERT_AT(_d.theResultStack.size(), "EVKSql::PopResultConcatenate", "evkcommon/evksql", __LINE__);
    std::vector<QString>& top = _d.theResultStack.back();
    _d.theResult.insert(_d.theResult.end(), top.begin(), top.end());
    _d.theResultStack.pop_back();
}

void EVKSql::PopResultConcatenateAll()
{
    QMutexLocker lock(&_theSQLMutex);
    data& _d = LockedRecord();
    while (!_d.theResultStack.empty()) {
        std::vector<QString>& top = _d.theResultStack.back();
        _d.theResult.insert(_d.theResult.end(), top.begin(), top.end());
        _d.theResultStack.pop_back();
    }
}
