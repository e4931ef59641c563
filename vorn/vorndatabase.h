#pragma once

// The daemon's SQLite file and its creation or upgrade from the bootstrap folder's schema
// scripts.

#include <QString>

// The macOS path of the bootstrap folder; the host path is PathMapper::map of it.
extern const QString kVORNBootstrapFolder;

// <data store>/db/<ini sql/dbname, default: program base name + ".db">.
QString VORNDatabasePath();

// Creates or upgrades the schema from the bootstrap folder. A window-less application object is
// made for the time of the update when the process has none. False, after an error line in the
// log, when the update failed; the service must then not start.
bool UpdateDatabase(int argc, char** argv);
