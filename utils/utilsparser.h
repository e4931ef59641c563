#pragma once

#include "utils/utilsstate.h"

// Looks the command word up in the command table and runs its handler; its result. An empty
// list or a wrong word count prints the usage text (-1); a word that is in no row is named on
// standard error before it (-1).
int Parser(const Words& words);

// Some word is "monitor_number" and some word begins with "(".
bool SpecialMonitorCommand(const Words& words);
// The command line asks the desktop for its screens, so it needs a GUI application object.
bool NeedsScreens(const Words& words);
