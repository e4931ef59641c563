#include "evk/evkcommon/evkidentity.h"

#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkstart.h"

#include <QLocale>

QString _evkProgramName = QStringLiteral("evkserver");
QString _evkProgramNameBase = QStringLiteral("evkserver");
QString evkIniName = QStringLiteral("client");
QString evkDataFolder;
bool evkUseAllUsers = false;
bool evkUseAllUsersSet = false;
QString evkProgramCaption = QStringLiteral("missing caption!");
QString evkOriginalProgramCaption = QStringLiteral("missing caption!");
QString evkServiceDescription = QStringLiteral("evkserver");
bool bServiceDescriptionSet = false;
QString evkDatabaseSettingsRecord;
std::vector<QString> evkSchemaName;
QString evkLevelOverride;
bool evkSecondaryTestWindowEnabled = false;
QString evkAppData;

namespace {
const QString kProductName = QStringLiteral("vorn");
const QString kUpdaterName = QStringLiteral("evkupdate");
}

void EVKSetProgramName(const QString& name)
{
    _evkProgramNameBase = name;
    _evkProgramName = name;
    if (name == kUpdaterName || name == kProductName)
        return;
    // The level is computed on the undecorated name.
    _evkProgramName = name + QLatin1Char('-') + EVKInstalledBuildLevel();
}

QString _EVKGetProgramName()
{
    return _evkProgramName;
}

QString _EVKGetProgramNameBase()
{
    return _evkProgramNameBase;
}

QString EVKInstalledBuildLevel()
{
    if (_evkProgramName == kProductName)
        return QString();
    if (!evkLevelOverride.isEmpty())
        return evkLevelOverride;
    return _evkProgramName.left(3) == QLatin1String("hxa") ? QStringLiteral("1") : QStringLiteral("50");
}

QString EVKInstalledBuildLevelName()
{
    return EVKBuildLevelName(EVKInstalledBuildLevel());
}

QString EVKBuildLevelName(const QString& code)
{
    switch (code.toInt()) {
    case 0:
    case 1: return QStringLiteral("production");
    case 40: return QStringLiteral("beta-test");
    case 50: return QStringLiteral("dorvik-production");
    case 98: return QStringLiteral("alpha-test");
    case 99: return QStringLiteral("development");
    default: return QStringLiteral("level-") + code;
    }
}

void EVKSetIniName(const QString& name)
{
    evkIniName = name;
}

void EVKSetDataFolder(const QString& folder, const QString& subName)
{
    if (_evkProgramNameBase != kUpdaterName && !subName.isEmpty())
        evkDataFolder = folder + QLatin1Char('-') + subName;
    else
        evkDataFolder = folder;
    qputenv("EVKDATAFOLDER", evkDataFolder.toLatin1());
}

QString EVKGetDataFolder()
{
    if (evkDataFolder.isEmpty()) {
        EVK_ASSERT_AT(_evkProgramName.length(), "EVKGetDataFolder", "evkcommon/evkcommon", 156);
        evkDataFolder = _evkProgramName;
    }
    return evkDataFolder;
}

void EVKSetUseAllUsers(bool flag)
{
    evkUseAllUsers = flag;
    evkUseAllUsersSet = true;
}

bool EVKGetUseAllUsers()
{
    EVK_ASSERT_AT(evkUseAllUsersSet, "EVKGetUseAllUsers", "evkcommon/evkcommon", 166);
    return evkUseAllUsers;
}

void EVKSetProgramCaption(const QString& caption)
{
    evkProgramCaption = caption;
    evkOriginalProgramCaption = caption;
}

QString EVKGetProgramCaption()
{
    if (EVKInstalledBuildLevel() == QLatin1String("000"))
        return evkProgramCaption;
    return evkProgramCaption + QStringLiteral(" - ") + EVKInstalledBuildLevelName();
}

QString EVKGetOriginalProgramCaption()
{
    return evkOriginalProgramCaption;
}

void EVKSetServiceDescription(const QString& description)
{
    evkServiceDescription = description;
    if (EVKInstalledBuildLevel().toInt() != 0)
        evkServiceDescription += QStringLiteral(" (") + EVKInstalledBuildLevelName() + QLatin1Char(')');
    bServiceDescriptionSet = true;
}

QString EVKGetServiceDescription()
{
    EVK_ASSERT_AT(bServiceDescriptionSet, "EVKGetServiceDescription", "evkcommon/evkcommon", 271);
    return evkServiceDescription;
}

void EVKSetDatabaseSettingsRecord(const QString& name)
{
    evkDatabaseSettingsRecord = name;
}

QString EVKGetDatabaseSettingsRecord()
{
    return evkDatabaseSettingsRecord;
}

void EVKAddSchemaName(const QString& name)
{
    evkSchemaName.push_back(name);
}

void EVKEnableSecondaryTestWindow()
{
    evkSecondaryTestWindowEnabled = true;
}

QObject* EVKGetMainObject1()
{
    return theEVKMainObject;
}

QObject* EVKGetMainObject2()
{
    return theEVKMainObject2;
}

QString EVKGetAppData()
{
    if (evkAppData.isEmpty())
        evkAppData = QString::fromUtf8(qgetenv("APPDATA"));
    return evkAppData;
}

QString EVKGetLocale()
{
    return QLocale().bcp47Name();
}
