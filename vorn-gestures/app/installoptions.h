#pragma once

#include "appkit/installer/installermodes.h"

namespace vorngestures {

// The gestures app in the suite's installer modes: "-install" (with each user's "-install
// -phase2"), "-uninstall" (with each user's "-uninstall -phase2", which removes the inking
// preference pane). Each ends the process with status 0.
const vorntuio::InstallerProduct& gesturesInstallerProduct();
void handleInstallOptions(int argc, char** argv);

} // namespace vorngestures
