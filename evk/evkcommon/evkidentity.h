#pragma once

// Program identity: the names a framework program gives itself before EVKInit, the build-level
// rules that decorate them, and the accessors of the main objects.

#include <QString>

#include <vector>

class QObject;

extern QString _evkProgramName;      // decorated with the build level
extern QString _evkProgramNameBase;  // as passed
extern QString evkIniName;
extern QString evkDataFolder;
extern bool evkUseAllUsers;
extern bool evkUseAllUsersSet;
extern QString evkProgramCaption;
extern QString evkOriginalProgramCaption;
extern QString evkServiceDescription;
extern bool bServiceDescriptionSet;
extern QString evkDatabaseSettingsRecord;
extern std::vector<QString> evkSchemaName;
extern QString evkLevelOverride;
extern bool evkSecondaryTestWindowEnabled;
extern QString evkAppData;

void EVKSetProgramName(const QString& name);
QString _EVKGetProgramName();
QString _EVKGetProgramNameBase();
QString EVKInstalledBuildLevel();
QString EVKInstalledBuildLevelName();
// "production", "beta-test", ... for a build-level code; a code that is not a number counts as 0.
QString EVKBuildLevelName(const QString& code);

void EVKSetIniName(const QString& name);
// Sets the data folder (folder + "-" + subName when subName is given) and $EVKDATAFOLDER.
void EVKSetDataFolder(const QString& folder, const QString& subName);
// The data folder; the program name when none was set (the process stops when both are empty).
QString EVKGetDataFolder();

void EVKSetUseAllUsers(bool flag);
// Stops the process when the flag was never set.
bool EVKGetUseAllUsers();

void EVKSetProgramCaption(const QString& caption);
QString EVKGetProgramCaption();
QString EVKGetOriginalProgramCaption();

void EVKSetServiceDescription(const QString& description);
// Stops the process when no description was set.
QString EVKGetServiceDescription();

void EVKSetDatabaseSettingsRecord(const QString& name);
QString EVKGetDatabaseSettingsRecord();
void EVKAddSchemaName(const QString& name);
void EVKEnableSecondaryTestWindow();

QObject* EVKGetMainObject1();
QObject* EVKGetMainObject2();

// $APPDATA, read on demand (again while it stays empty).
QString EVKGetAppData();
// The BCP 47 name of the application's default locale.
QString EVKGetLocale();
