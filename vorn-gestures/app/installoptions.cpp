/*
 * Describes the gestures app to the suite's shared installer code and answers the command words
 * that remain. The installer modes see the raw arguments first and may end the process; the words
 * they leave go to answerCommandLine, whose empty result lets the app start.
 */
#include "vorn-gestures/app/installoptions.h"

#include "vorn-gestures/services/systemhelpers.h"

#include "platform/commandwords.h"

#include <QtDebug>

namespace vorngestures {

namespace {
const char* const kUsage =
    "Usage: VORN Gestures [-install | -uninstall] [-phase2]\n"
    "Without a word, the gestures agent of this user's session: touches from the driver and from\n"
    "TUIO are recognised as gestures, and the gestures become desktop actions.\n"
    "  -install    the app's installation steps for the machine, then each user's (-install -phase2)\n"
    "  -uninstall  its removal steps, then each user's (-uninstall -phase2)\n"
    "  -phase2     alone: starts the app\n"
    "  -h, --help  this text\n";
}

const vorntuio::InstallerProduct& gesturesInstallerProduct()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid for every caller.
    static const vorntuio::InstallerProduct product{
        QStringLiteral("VORN Gestures"), QStringLiteral("/Library/LaunchAgents/com.brellin.vorngestures.plist"), [] {
            qDebug("Inking disabled: this host has no inking preference pane to remove");
            runInkingScript(QStringLiteral("removeVORNInkingPrefPane.py"));
        }};
    return product;
}

void handleInstallOptions(int argc, char** argv)
{
    vorntuio::handleInstallerOptions(argc, argv, gesturesInstallerProduct());
}

std::optional<int> answerCommandLine(const QStringList& words)
{
    const CommandWords usage(QStringLiteral("VORN Gestures"), QString::fromLatin1(kUsage));
    // The predicate names the one word the app takes besides the help words, so "-phase2" alone
    // yields no answer and startup goes on.
    return usage.check(words, [](const QString& word) { return word == QLatin1String("-phase2"); });
}

} // namespace vorngestures
