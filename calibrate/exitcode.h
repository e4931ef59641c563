#pragma once

// The outcome of one run of the tool, which main returns as the process exit status. The
// dialogs and the run functions set it; a run that finds it non-zero starts no further step.

#include <QString>

namespace calibrate {

enum ExitCode : int {
    kExitDone = 0,
    kExitTimedOut = 2,       // no driver event for calibration_timeout seconds, or no Confirm in time
    kExitEscape = 3,         // Escape in a calibration or identification dialog
    kExitUnknownWord = 4,    // an argument word that is none of identify, device=, toolbar=
    kExitNoDriver = 5,       // the driver connection did not come up
    kExitNoSuchDevice = 6,   // the device given is not one of the driver's devices
    kExitNotConnected = 7,   // no device connected at start, or the device given is not connected
    kExitAlreadyRunning = 8, // another instance holds the program registration
};

extern int exitCode;

// Why a run that reached the driver ended with the code, as one line for standard error; empty
// for kExitDone. The device given (6, 7; 0 for none) completes it. A word that is none of the
// three is answered before (AnswerCommandLine in calibraterun.h).
QString ExitReason(int code, int device);

} // namespace calibrate
