#include "tools/uninstall/uninstallstart.h"
#include "tools/uninstall/welcome.h"

#include "platform/commandwords.h"
#include "platform/xsession.h"

#include <QApplication>

// No QCoreApplication::setSetuidAllowed: the privileged copy runs as real root (pkexec), and a
// set-user-id install would let any user remove the suite.
int main(int argc, char* argv[])
{
    const QStringList arguments = CommandWords::of(argc, argv);
    if (const std::optional<int> answer = answerCommandLine(arguments))
        return *answer;
    const UninstallMode mode = uninstallModeFor(arguments);
    // The silent run shows no window, so it needs no display; the others show the dialog as root.
    if (!XSession::require(QStringLiteral("VORN Uninstall"), mode == UninstallMode::Silent))
        return 1;
    if (const std::optional<int> status = prepareUninstall(mode))
        return *status;

    QApplication application(argc, argv);
    Welcome dialog;
    startUninstall(mode, dialog);
    application.exec();
    // A script must not read a run that left part of the suite behind as a success.
    return dialog.somethingLeft() ? 1 : 0;
}
