// The user permissions that evk_permissions lists (a column of evk_user or of a table keyed by
// id_evk_user), and the emittable-result command.

#include "evk/evkcommon/messagedispatcher.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkidentity.h"
#include "evk/evkcommon/evkparsedargs.h"
#include "evk/evkcommon/evkutils.h"
#include "evk/server/sqlvalues.h"

#include <QMetaObject>

#include <set>

namespace {
QString keyOf(const QString& table)
{
    return table == QLatin1String("evk_user") ? QStringLiteral("user_id") : QStringLiteral("id_evk_user");
}
}

void MessageDispatcher::DBObjectCmd_permissions_load()
{
    AuthoriseCommand(true);
    DatabaseRequest(QStringLiteral("select name as permissions_name, table_name as permissions_table_name, "
                                   "field as permissions_field, is_int as permissions_is_int, "
                                   "sequence as permissions_sequence from evk_permissions order by sequence"),
                    eNoTransaction);
    std::vector<QString> tables;
    std::vector<QString> isInt;
    std::vector<QString> fields;
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("permissions_table_name"), tables);
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("permissions_is_int"), isInt);
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("permissions_field"), fields);
    PushResult();

    QStringList select = {QStringLiteral("evk_user.user_id as simple_object_id"),
                          QStringLiteral("evk_user.full_name as simple_name"), QStringLiteral("0 as simple_object_type")};
    std::set<QString> joined;
    for (size_t i = 0; i < tables.size() && i < fields.size() && i < isInt.size(); ++i) {
        const QString value = SqlIdentifier(tables[i]) + QLatin1Char('.') + SqlIdentifier(fields[i]);
        if (isInt[i].toInt() != 0)
            select << QStringLiteral("coalesce(%1, 0) as %2").arg(value, SqlIdentifier(fields[i]));
        else
            select << QStringLiteral("case when %1 = 'y' then 1 else 0 end as %2").arg(value, SqlIdentifier(fields[i]));
        if (tables[i] != QLatin1String("evk_user"))
            joined.insert(tables[i]);
    }
    select << QStringLiteral("1");
    MakeSQLL(QStringLiteral("select ") + select.join(QStringLiteral(",\n")));
    MakeSQLL(QStringLiteral("from evk_user"));
    for (const QString& table : joined)
        MakeSQLL(QStringLiteral("left join ") + SqlIdentifier(table) + QStringLiteral(" on evk_user.user_id = ")
                 + SqlIdentifier(table) + QStringLiteral(".id_evk_user"));
    MakeSQLL(QStringLiteral("where evk_user.user_id >= 4"));
    DatabaseRequest(eNoTransaction);
    PopResultConcatenateAll();
}

void MessageDispatcher::DBObjectCmd_permissions_update()
{
    const QString user = SqlInteger(theArgs.NamedScalar(QStringLiteral("object_id"), false));
    const bool granted = theArgs.NamedBool(QStringLiteral("permission"), false);
    const bool isInt = theArgs.NamedBool(QStringLiteral("permissions_is_int"), false);
    const QString table = theArgs.NamedScalar(QStringLiteral("permissions_table_name"), false);
    const QString field = theArgs.NamedScalar(QStringLiteral("permissions_field"), false);
    AuthoriseCommand(true);

    // Only a permission that evk_permissions names, of a user given by number.
    MakeSQLQ(QStringLiteral("select 1 from evk_permissions where table_name = "), table);
    MakeSQLQ(QStringLiteral("and field = "), field);
    if (DatabaseRequest(eNoTransaction) == 0 || user == QLatin1String("NULL")) {
        ClearResult();
        return;
    }
    const QString keyed = QStringLiteral(" where ") + keyOf(table) + QStringLiteral(" = ") + user;
    if (table != QLatin1String("evk_user")) {
        if (DatabaseRequest(QStringLiteral("select 1 from ") + SqlIdentifier(table) + keyed, eNoTransaction) == 0)
            DatabaseRequest(QStringLiteral("insert into ") + SqlIdentifier(table) + QStringLiteral(" (id_evk_user) values (")
                                + user + QLatin1Char(')'),
                            eNoTransaction);
    }
    const QString value = isInt ? QString::number(granted ? 1 : 0) : Quote(granted ? QStringLiteral("y") : QStringLiteral("n"));
    DatabaseRequest(QStringLiteral("update ") + SqlIdentifier(table) + QStringLiteral(" set ") + SqlIdentifier(field)
                        + QStringLiteral(" = ") + value + keyed,
                    eNoTransaction);

    // Granting admin grants every permission.
    if (!granted || field != QLatin1String("admin"))
        return;
    DatabaseRequest(QStringLiteral("select table_name, field, is_int from evk_permissions"), eNoTransaction);
    std::vector<QString> tables;
    std::vector<QString> fields;
    std::vector<QString> ints;
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("table_name"), tables);
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("field"), fields);
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("is_int"), ints);
    for (size_t i = 0; i < tables.size() && i < fields.size() && i < ints.size(); ++i) {
        const QString all = ints[i] == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("'y'");
        DatabaseRequest(QStringLiteral("update ") + SqlIdentifier(tables[i]) + QStringLiteral(" set ")
                            + SqlIdentifier(fields[i]) + QStringLiteral(" = ") + all + QStringLiteral(" where ")
                            + keyOf(tables[i]) + QStringLiteral(" = ") + user,
                        eNoTransaction);
    }
    ClearResult();
}

// The main object hears the request's wire bytes on its own thread.
void MessageDispatcher::EmittableResultCmd()
{
    QObject* main = EVKGetMainObject1();
    const char* slot = "OnEmittableResult(QByteArray)";
    if (!main || main->metaObject()->indexOfSlot(slot) < 0)
        _EVKThrow(QString::fromUtf8(::tr("The program cannot take an emittable result")), __FILE__, __LINE__);
    const QMetaObject::Connection connection =
        connect(this, SIGNAL(sigEmittableResult(QByteArray)), main, SLOT(OnEmittableResult(QByteArray)), Qt::AutoConnection);
    if (!connection)
        _EVKThrow(QString::fromUtf8(::tr("The program cannot take an emittable result")), __FILE__, __LINE__);
    emit sigEmittableResult(theArgs.Raw());
    disconnect(connection);
}
