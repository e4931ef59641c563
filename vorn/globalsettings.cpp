#include "vorn/globalsettings.h"

#include "vorn/settings.h"

#include "evk/evkcommon/evkargs.h"

#include <vector>

Globals* Globals::theInstance = nullptr;

Globals::Globals()
    : QObject(nullptr)
    , EVKSql(EVKNODE(0, QString()))
    , theCollectionId(Settings::GetNextSettingsCollectionId())
{
}

Globals* Globals::Instance()
{
    if (!theInstance)
        theInstance = new Globals;
    return theInstance;
}

void Globals::GetGlobalSettings()
{
    if (!Settings::IsCollectionIdStale(theCollectionId))
        return;
    DatabaseRequest(QStringLiteral("select name,value from vorn_setting where id_vorn_controller = 0\n"), eNoTransaction);
    std::vector<QString> names;
    std::vector<QString> values;
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("name"), names);
    EVKArgs::NamedArg(SQLResult(), QStringLiteral("value"), values);
    theSettings.clear();
    // A later row of the same name wins.
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        theSettings[names[i]] = values[i];
    Settings::SetCollectionIdFresh(theCollectionId);
}

QString Globals::GetSetting(const QString& name)
{
    GetGlobalSettings();
    return theSettings.value(name);
}
