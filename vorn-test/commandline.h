#pragma once

// The test tool's command line:
//   VORN Test [-u|--vorn] [-t|--tuio] [-m|--mouse] [-d|--device <handle>] [-h] [-v]

#include <QStringList>

namespace vorntest {

// The application version that -v prints.
constexpr const char* kVersion = "1.3.9";

struct CommandLineArguments
{
    bool driverEvents = true; // -u, or neither -u nor -t
    bool tuioEvents = false;  // -t
    bool mouseEvents = false; // -m
    int deviceHandle = 0;     // -d: the device tested in full screen; 0 for none
};

// Fills the arguments from a command line whose first word is the program. False, with the
// reason on standard error, for -u with -t, for a device value that is not a decimal integer and
// for a word that is no option (with the help text after it). Help, version, unknown options and
// a missing value end the process as the standard parser does.
bool parseCommandLineArguments(CommandLineArguments& arguments, const QStringList& commandLine);
// The same for the application's own arguments.
bool parseCommandLineArguments(CommandLineArguments& arguments);

} // namespace vorntest
