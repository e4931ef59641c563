#pragma once

#include "appkit/installer/installermodes.h"

namespace vorntuio {

// "VORN TUIO" in the suite's installer modes: its launch agent's file goes on "-uninstall", and
// the uninstall has no per-user pass.
const InstallerProduct& tuioInstallerProduct();
// macOS path of the launch agent's file.
extern const char* const kLaunchAgentPlist;

} // namespace vorntuio
