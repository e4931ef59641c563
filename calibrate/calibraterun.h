#pragma once

// One run of "VORN Calibrate": its argument words, the driver connection and registration, and
// the order of identification, target calibration and toolbar calibration.

#include <QStringList>

#include <optional>

namespace calibrate {

struct Arguments
{
    bool identify = false;   // identification only
    unsigned char device = 0; // 0: none given
    int toolbar = -1;        // below 0: none given
};

// The words after the program name, each compared lower-cased: "identify", "device=<n>" (the
// handle's low 8 bits) and "toolbar=<n>"; a later word replaces an earlier one. False for any
// other word, which goes to unknownWord when one is given.
bool ParseArguments(const QStringList& words, Arguments& arguments, QString* unknownWord = nullptr);

// The jobs the arguments choose, with the driver's records flowing to the dialogs meanwhile;
// afterwards the devices are marked identified when identification ran. Returns exitCode.
int RunJobs(const Arguments& arguments);

// What is answered before the driver is asked: the usage text on standard output for -h or --help
// (0), the reason and the usage text on standard error for a word that is not one of the three
// (kExitUnknownWord); nothing for words the run takes.
std::optional<int> AnswerCommandLine(const QStringList& words);

// The whole run after the application object exists: answer the command line, open the library,
// wait for the driver (exit code 5), register (8), look for a connected device (7), switch this
// client's mouse-port interface off, run the jobs, close. Returns the exit status.
int Run(const QStringList& words);
int RunConnected(const QStringList& words);

} // namespace calibrate
