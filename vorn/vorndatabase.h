#pragma once

// The daemon's SQLite file and its creation or upgrade from the bootstrap folder's schema
// scripts.

#include <QString>

// The macOS path of the bootstrap folder; the host path is PathMapper::map of it.
extern const QString kVORNBootstrapFolder;

// <data store>/db/<ini sql/dbname, default: program base name + ".db">.
QString VORNDatabasePath();

// True when the database file exists and records an applied schema script. A file without one
// (left by a start that had no bootstrap folder) is to be initialised as a missing one is.
bool VORNDatabaseInitialised(int argc, char** argv);

// Creates or upgrades the schema from the bootstrap folder. A window-less application object is
// made for the time of the update when the process has none. False when the update failed (a
// missing or unreadable bootstrap folder, a failing script): one line naming the database and
// the folder goes to the log and to standard error, a database file this call made is removed,
// and the service must not start.
bool UpdateDatabase(int argc, char** argv);
