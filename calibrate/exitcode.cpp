#include "calibrate/exitcode.h"

namespace calibrate {

int exitCode = kExitDone;

} // namespace calibrate
