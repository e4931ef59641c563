#pragma once

#include "appkit/installer/installermodes.h"

#include <QStringList>

#include <optional>

namespace vorngestures {

// The gestures app in the suite's installer modes: "-install" (with each user's "-install
// -phase2"), "-uninstall" (with each user's "-uninstall -phase2", which removes the inking
// preference pane). Each ends the process with status 0.
const vorntuio::InstallerProduct& gesturesInstallerProduct();
void handleInstallOptions(int argc, char** argv);

// What the app answers about the words left after the installer modes (words: from argv[1] on):
// -h or --help prints the usage text (0); a word other than "-phase2" is refused with it on
// standard error (CommandWords::kRefused). Nothing when the app starts.
std::optional<int> answerCommandLine(const QStringList& words);

} // namespace vorngestures
