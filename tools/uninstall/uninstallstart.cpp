/*
 * Turns the uninstaller's first word into a mode and carries that mode through the start of the
 * run. answerCommandLine has to come first, because uninstallModeFor rejects nothing and maps an
 * unknown word to Authorise. prepareUninstall then either settles the run with an exit status or
 * returns nothing, in which case startUninstall sets the dialog going.
 */
#include "tools/uninstall/uninstallstart.h"
#include "tools/uninstall/installedfiles.h"
#include "tools/uninstall/welcome.h"

#include "platform/commandwords.h"
#include "platform/useridentity.h"

#include <cstdio>

namespace {
const char* const kUsage =
    "Usage: VORN Uninstall [-s | -auth]\n"
    "Removes a suite installed with CMake (a packaged one is for the package manager).\n"
    "Without a word it asks for administrator rights (pkexec) and starts itself again with them.\n"
    "  -auth       the uninstaller's window, as root (the copy pkexec starts)\n"
    "  -s          every step without a window, as root\n"
    "  -h, --help  this text\n"
    "Only the first word counts. Exit status: 0 when it removed the suite or started its copy; 1 when\n"
    "it could not, or left part of the suite behind; 2 for a word not listed here.\n";
}

std::optional<int> answerCommandLine(const QStringList& arguments)
{
    // Only the first word is passed on, so "-s foo" is accepted as "-s"; with no words the list is
    // empty.
    return CommandWords(QStringLiteral("VORN Uninstall"), QString::fromLatin1(kUsage))
        .check(arguments.mid(0, 1), [](const QString& word) {
            return word == QLatin1String("-s") || word == QLatin1String("-auth");
        });
}

UninstallMode uninstallModeFor(const QStringList& arguments)
{
    // value(0) gives a null string for an empty list, which matches neither word and so ends in
    // Authorise.
    const QString first = arguments.value(0);
    if (first == QLatin1String("-s"))
        return UninstallMode::Silent;
    if (first == QLatin1String("-auth"))
        return UninstallMode::Interactive;
    return UninstallMode::Authorise;
}

std::optional<int> prepareUninstall(UninstallMode mode)
{
    // Removing files dpkg tracks would leave it believing they are there.
    if (InstalledFiles::installedByPackage()) {
        std::fprintf(stderr, "%s\n", InstalledFiles::kRemoveWithPackageManager);
        std::fflush(stderr);
        return 1;
    }
    // Returns either way, so the process that asks for rights never reaches the dialog.
    if (mode == UninstallMode::Authorise)
        return Welcome::Authorise() ? 0 : 1;
    if (mode == UninstallMode::Silent && !UserIdentity::instance().isPrivileged()) {
        std::fprintf(stderr, "%s\n", Welcome::kNeedsRoot);
        std::fflush(stderr);
        return 1;
    }
    return std::nullopt;
}

void startUninstall(UninstallMode mode, Welcome& dialog)
{
    if (mode == UninstallMode::Silent)
        dialog.OnContinue();
    else
        dialog.show();
}
