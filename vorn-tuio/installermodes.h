#pragma once

// The program's installer hooks: the package installer runs it with "-install", each user's pass
// with "-install -phase2", the uninstaller with "-uninstall". A mode run ends the process with
// status 0 whatever failed; failures go to the system log.

#include <QString>

namespace vorntuio {

enum class InstallerMode {
    None,
    Install,       // as root: the old global login item, every user's pass, the link
    InstallPhase2, // as the user: that user's login item
    Uninstall,     // the launch agent's file
};

// The mode of the command line: every argument, the program's path included, is compared whole
// and case-sensitively; the later of "-install" and "-uninstall" wins, "-phase2" alone is none.
InstallerMode installerModeOf(int argc, const char* const* argv);

// Performs the mode's steps and returns (None does nothing).
void performInstallerMode(InstallerMode mode);

// The process's first step: returns without a mode, else performs it and exits with 0.
void handleInstallerOptions(int argc, char** argv);

// The link the installer makes to the program and the launch agent's file, as macOS paths.
QString installerLinkPath();
extern const char* const kLaunchAgentPlist;

} // namespace vorntuio
