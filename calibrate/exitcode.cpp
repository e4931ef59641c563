/*
 * Holds the run's shared outcome and puts exit codes into words. ExitReason depends only on its
 * parameters and does not read exitCode.
 */
#include "calibrate/exitcode.h"

namespace calibrate {

// RunJobs resets it before the jobs; the ends before that return their code without storing it.
int exitCode = kExitDone;

QString ExitReason(int code, int device)
{
    switch (code) {
    case kExitDone:
        return QString();
    case kExitTimedOut:
        return QStringLiteral("timed out: no touch of the device, or no confirmation, in time");
    case kExitEscape:
        return QStringLiteral("cancelled with Escape");
    case kExitNoDriver:
        return QStringLiteral("no connection to the driver");
    case kExitNoSuchDevice:
        return QStringLiteral("device %1 is not one of the driver's devices").arg(device);
    case kExitNotConnected:
        // Device 0 means none was given, so the code then comes from the check at start.
        return device == 0 ? QStringLiteral("no device is connected")
                           : QStringLiteral("device %1 is not connected").arg(device);
    case kExitAlreadyRunning:
        return QStringLiteral("another VORN Calibrate is running");
    default:
        // Codes without a text of their own, such as kExitUnknownWord, are shown as a number.
        return QStringLiteral("exit code %1").arg(code);
    }
}

} // namespace calibrate
