#pragma once

// The TUIO app's questions to the system: processes, the active application, windows, and the
// steps of the start that the installer and the mouse-tracking thread will fill.

#include <QString>

class QWidget;

namespace vorntuio {

// Whether "VORN Gestures" runs for this user (its real uid); false while the gestures app is in
// one of its "API only" modes, in which the TUIO app acts as if it did not run.
bool isGesturesAppRunning();

// The macOS minor version the app's choices follow. This host counts as the newest the app knows
// (14), so features that need the accessibility trust ask for it; tests choose another.
int getOSXMinorVersionNumber();
void setOSXMinorVersionNumber(int minor);
constexpr int kHostOSXMinorVersion = 14;

// The installer's modes ("-install [-phase2]", "-uninstall"; installermodes.h) end the process
// with status 0; every other command line goes on to the normal start.
void runInstallerModes(int argc, char** argv);

} // namespace vorntuio
