#pragma once

#include <cstddef>
#include <sys/types.h>

// What GetAllPIDsForProcessName returns.
enum ProcessLookupResult {
    kProcessesFound = 0,    // the match count holds the number found
    kNoProcessFound = -1,
    kBadLookupArgument = -2, // a null name, array or match-count place, or a capacity of 0
    kTooManyProcesses = -5,  // more matched than the array holds; it holds the first capacity
};

// Fills pids with the ids of the running processes whose command name stands for name (on the
// first ProcessTable::kCommandNameLength characters, what the kernel keeps), in table order, and
// matchCount with their number. The array, the match count and the error place (when given) are
// zeroed first; reading /proc sets no system error, so error stays 0.
int GetAllPIDsForProcessName(const char* name, pid_t* pids, size_t capacity, size_t* matchCount, int* error);

// The id of the one process with that name; -1 when there is none, more than one, or an error.
pid_t GetPIDForProcessName(const char* name);

// Whether another VORNInstallerMessage runs beside this one.
bool installerMessageAlreadyRunning();
