#pragma once

// Where a framework program keeps its files: the data root, shared by the framework's programs,
// and below it each program's data store (ini file, log, database, backups).

#include <QString>

// folder (backslashes turned into "/") + "/" when needed + name. Cannot fail.
QString ConcatNativePath(const QString& folder, const QString& name);

// The root of the framework's data folders: the system-scope setting dataroot (organisation
// "dorvik", application "evk"), else <program base name>/dataroot, else "/Library/Preferences/"
// for all-users programs (mapped to this host) or $HOME/Library/Preferences.
QString EVKDataRoot();

// ConcatNativePath(EVKDataRoot(), EVKGetDataFolder()).
QString EVKDataStore();
