#include "vorn/settings.h"

#include "evk/evkcommon/evksql.h"

std::atomic<bool> theMakeStale{false};
int Settings::theNextSettingsCollection = 0;
std::map<int, bool> Settings::theStaleCollections;

// Ids reach SQL only as parsed integers.
QString Settings::GetControllerSetting(EVKSql& sql, const QString& controllerId, const QString& name)
{
    qlonglong id = 0;
    if (!EVKSql::ParseId(controllerId, id))
        return QString();
    sql._SQL() << "select value from vorn_setting where name = " << EVKSql::Quote(name)
               << " and id_vorn_controller = " << id << Qt::endl;
    if (sql.DatabaseRequest(EVKSql::eNoTransaction) == 0)
        return QString();
    return sql.NamedScalarArgFromVector(QStringLiteral("value"));
}

QString Settings::GetConnectionSetting(EVKSql& sql, const QString& connectionId, const QString& name)
{
    qlonglong id = 0;
    if (!EVKSql::ParseId(connectionId, id))
        return QString();
    sql._SQL() << "select value from vorn_setting where name = " << EVKSql::Quote(name)
               << " and id_vorn_connection = " << id << Qt::endl;
    if (sql.DatabaseRequest(EVKSql::eNoTransaction) > 0)
        return sql.NamedScalarArgFromVector(QStringLiteral("value"));

    sql._SQL() << "select id_vorn_controller from vorn_connection where id = " << id << Qt::endl;
    if (sql.DatabaseRequest(EVKSql::eNoTransaction) == 0)
        return QString();
    const QString controller = sql.NamedScalarArgFromVector(QStringLiteral("id_vorn_controller"));
    return GetControllerSetting(sql, controller, name);
}

int Settings::GetNextSettingsCollectionId()
{
    return theNextSettingsCollection++;
}

bool Settings::IsCollectionIdStale(int id)
{
    if (theMakeStale.exchange(false)) {
        theStaleCollections.clear();
        return true;
    }
    const auto found = theStaleCollections.find(id);
    return found == theStaleCollections.end() || found->second;
}

void Settings::SetCollectionIdFresh(int id)
{
    theStaleCollections[id] = false;
}
