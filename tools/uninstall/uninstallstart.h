#pragma once

#include <QStringList>

#include <optional>

class Welcome;

// How the uninstaller was asked to run, from its first argument.
enum class UninstallMode {
    Authorise,   // none: start the privileged copy, then end
    Silent,      // "-s": every step without a window
    Interactive, // "-auth": the Welcome dialog
};

// What is answered before anything runs, from the first argument (arguments: the command line
// without the program name): -h or --help prints the usage text (0); an argument other than
// "-s" and "-auth" is refused with it on standard error (CommandWords::kRefused). Nothing for a
// mode.
std::optional<int> answerCommandLine(const QStringList& arguments);

// arguments: the command line without the program name; only the first one counts (one that
// answerCommandLine refuses: Authorise).
UninstallMode uninstallModeFor(const QStringList& arguments);

// What must happen before the application object exists. A suite the package manager installed
// is not touched: the user is told on standard error to remove the package, and the status is 1.
// Otherwise Authorise starts the privileged copy and gives 0, or 1 when it could not; Silent
// without root rights writes why to standard error and gives 1: nothing is run or removed, and a
// script must not read that as a success. Nothing means: go on to the dialog.
std::optional<int> prepareUninstall(UninstallMode mode);

// Begins the dialog's run: the silent one starts its steps at once without showing a window,
// the interactive one shows the Introduction page.
void startUninstall(UninstallMode mode, Welcome& dialog);
