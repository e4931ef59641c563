#pragma once

// The framework of a benchmark program, set up as the daemon's: a root folder of its own (the
// run leaves nothing behind), the program's identity, and a database of settings.

#include <QString>

// Points VORN_ROOT at root, lays its preferences folder and starts the framework under the
// given application number.
void StartBenchFramework(const QString& root, const QString& application);

// The framework under application 463 with its database open: the settings and connection
// tables of the daemon's schema, empty but for the rows given ("(name, value,
// id_vorn_controller), …"). False, with the reason on stderr, when the database refuses.
bool StartBenchWithSettings(const QString& root, const QString& settingRows);
