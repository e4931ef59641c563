// The built-in database-object command (message 23) and its report loader: report types, their
// options, and running a stored report with the client's arguments.

#include "evk/evkcommon/messagedispatcher.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkutils.h"
#include "evk/server/sqlvalues.h"

namespace {
const char* const kUserIdMarker = "%_USER_ID_%";

// A report argument as it goes into a LIKE pattern (escape character backslash): quotes doubled,
// then "%" escaped, "*" and "?" as the pattern's wildcards.
QString patternValue(QString value)
{
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    value.replace(QLatin1Char('%'), QLatin1String("\\%"));
    value.replace(QLatin1Char('*'), QLatin1Char('%'));
    value.replace(QLatin1Char('?'), QLatin1Char('_'));
    return value;
}

// The argument names in the report's SQL replaced by their values, in one pass. A name counts only
// where it stands inside a quoted literal of the stored SQL, and holds no quote itself: a client's
// value can then change what a literal says, never the statement around it. The user id marker
// is not a client's to replace.
QString withArguments(const QString& sql, const std::vector<QString>& names, const std::vector<QString>& values)
{
    std::vector<std::pair<QString, QString>> arguments;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        const QString& name = names[i];
        if (!name.isEmpty() && !name.contains(QLatin1Char('\'')) && !name.contains(QLatin1String(kUserIdMarker)))
            arguments.push_back({name, patternValue(values[i])});
    }
    QString out;
    bool inLiteral = false;
    for (int at = 0; at < sql.size();) {
        const QChar c = sql.at(at);
        if (c == QLatin1Char('\'')) {
            inLiteral = !inLiteral; // a doubled quote toggles twice
            out += c;
            ++at;
            continue;
        }
        bool replaced = false;
        if (inLiteral) {
            for (const auto& argument : arguments) {
                if (sql.midRef(at, argument.first.size()) == argument.first) {
                    out += argument.second;
                    at += argument.first.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out += c;
            ++at;
        }
    }
    return out;
}
}

void MessageDispatcher::DBObjectEVKBuiltinCmd()
{
    const QString widget = theArgs.NamedScalar(QStringLiteral("widgetname"), false);
    const QString phase = theArgs.NamedScalar(QStringLiteral("phase"), false);
    theArgs.NamedScalar(QStringLiteral("_user_id_"), false);
    // The caller is the session's user, whatever the request says.
    MakeSQLL(QStringLiteral("select user_id from evk_user where user_id ="), SqlInteger(SessionUserId()));
    if (DatabaseRequest(eNoTransaction) == 0)
        _EVKThrow(QString::fromUtf8(::tr("Not authorised")), __FILE__, __LINE__);
    if (widget + QLatin1Char('.') + phase == QLatin1String("reportframe.fetchmore"))
        DBObjectEVKBuiltinCmd_reportframe_load();
}

void MessageDispatcher::DBObjectEVKBuiltinCmd_reportframe_load()
{
    EVKLog(EVKLog::Trc) << "DBObjectEVKBuiltinCmd_reportframe_load()";
    const QString type = theArgs.NamedScalar(QStringLiteral("id_evk_report_type"), false);
    const bool generate = theArgs.NamedBool(QStringLiteral("generate"), false);
    theArgs.NamedScalar(QStringLiteral("_user_id_"), false);
    const QString fixedName = theArgs.NamedScalar(QStringLiteral("fixed_report_name"), false);
    const QString user = SqlInteger(SessionUserId());

    if (!generate) {
        if (type.isEmpty()) {
            DatabaseRequest(
                QStringLiteral("select id as id_evk_report_type, name from evk_report_type where internal_report = 0"),
                eNoTransaction);
        } else {
            MakeSQLL(QStringLiteral("select name, data_type from evk_report_type_option where id_evk_report_type ="),
                     SqlInteger(type));
            MakeSQLL(QStringLiteral("order by evk_report_type_option.id"));
            DatabaseRequest(eNoTransaction);
        }
        return;
    }

    MakeSQLL(QStringLiteral("select 1 from evk_user where user_id ="), user);
    MakeSQLL(QStringLiteral("and permit_reports = 1"));
    if (DatabaseRequest(eNoTransaction) == 0)
        _EVKThrow(QString::fromUtf8(::tr("No permission to access reports")), __FILE__, __LINE__);

    QString indexMode;
    QString sql = ReportSql(type, fixedName, indexMode);
    if (!indexMode.isEmpty()) {
        PushResult();
        SpecialisedReportIndex(indexMode);
        PopResultConcatenate();
    }
    sql = withArguments(sql, theArgs.NamedVector(QStringLiteral("arg_name")), theArgs.NamedVector(QStringLiteral("arg")));
    sql.replace(QLatin1String(kUserIdMarker), user);

    const QStringList parts = sql.split(QStringLiteral("/*cte-sep*/"), Qt::KeepEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        eTransactionControl control = eInTransaction;
        if (parts.size() == 1)
            control = eNoTransaction;
        else if (i == 0)
            control = eBeginTransaction;
        else if (i == parts.size() - 1)
            control = eCommitTransaction;
        DatabaseRequest(parts.at(i), control);
    }
}

// The stored SQL of the report type (by id or by name), behind the SQL of the report its cte names.
QString MessageDispatcher::ReportSql(const QString& type, const QString& fixedName, QString& indexMode)
{
    MakeSQLL(QStringLiteral("select sql, cte as cte_name, index_mode from evk_report_type"));
    MakeSQLQ(QStringLiteral("where id = "), type);
    MakeSQLQ(QStringLiteral("or name = "), fixedName);
    DatabaseRequest(eNoTransaction);
    const QString sql = NamedScalarArgFromVector(QStringLiteral("sql"));
    const QString cte = NamedScalarArgFromVector(QStringLiteral("cte_name"));
    indexMode = NamedScalarArgFromVector(QStringLiteral("index_mode"));
    QString shared;
    if (!cte.isEmpty()) {
        MakeSQLQ(QStringLiteral("select sql as cte from evk_report_type where name = "), cte);
        DatabaseRequest(eNoTransaction);
        shared = NamedScalarArgFromVector(QStringLiteral("cte"));
    }
    return shared + QLatin1Char('\n') + sql;
}
