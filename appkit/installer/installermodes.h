#pragma once

// The program's installer hooks: the package installer runs it with "-install", each user's pass
// with "-install -phase2", the uninstaller with "-uninstall". A mode run ends the process with
// status 0 whatever failed; failures go to the system log.

#include <QString>

#include <functional>

namespace vorntuio {

enum class InstallerMode {
    None,
    Install,         // as root: the old global login item, every user's pass, the link
    InstallPhase2,   // as the user: that user's login item
    Uninstall,       // the launch agent's file (and every user's pass, for a program that has one)
    UninstallPhase2, // as the user: the program's own clean-up
};

// What differs between the suite's agents in these modes.
struct InstallerProduct
{
    QString name;             // "VORN TUIO": the log lines name it
    QString launchAgentPlist; // macOS path of the launch agent's file
    // A program with a per-user uninstall pass: "-uninstall" also starts each user's
    // "-uninstall -phase2", which runs this. Null: the uninstall has no second pass.
    std::function<void()> uninstallUserPass;
};

// The mode of the command line: every argument, the program's path included, is compared whole
// and case-sensitively; the later of "-install" and "-uninstall" wins, "-phase2" alone is none.
// "-uninstall -phase2" is the uninstall's user pass only when the program has one. A command line
// that asks for help (-h, --help) has none.
InstallerMode installerModeOf(int argc, const char* const* argv, bool uninstallHasUserPass = false);

// Performs the mode's steps and returns (None does nothing).
void performInstallerMode(InstallerMode mode, const InstallerProduct& product);

// The process's first step: returns without a mode, else performs it and exits with 0.
void handleInstallerOptions(int argc, char** argv, const InstallerProduct& product);

// The link the installer makes to the program, as a macOS path.
QString installerLinkPath();

} // namespace vorntuio
