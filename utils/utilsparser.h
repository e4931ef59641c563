#pragma once

#include "utils/utilsstate.h"

#include <optional>

// Looks the command word up in the command table and runs its handler; its result. An empty
// list or a wrong word count prints the usage text (-1); a word that is in no row is named on
// standard error, with the usage text (-1).
int Parser(const Words& words);

// What is answered before the driver is asked: the usage text on standard output for -h or --help
// as the first word (0), a refusal for a first word in no row of the command table (-1); nothing
// for a command line that goes to the driver.
std::optional<int> AnswerWithoutDriver(const Words& words);

// Some word is "monitor_number" and some word begins with "(".
bool SpecialMonitorCommand(const Words& words);
// The command line asks the desktop for its screens, so it needs a GUI application object.
bool NeedsScreens(const Words& words);
