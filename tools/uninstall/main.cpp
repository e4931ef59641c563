#include "tools/uninstall/uninstallstart.h"
#include "tools/uninstall/welcome.h"

#include <QApplication>

// No QCoreApplication::setSetuidAllowed: the privileged copy runs as real root (pkexec), and a
// set-user-id install would let any user remove the suite.
int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const UninstallMode mode = uninstallModeFor(arguments);
    if (const std::optional<int> status = prepareUninstall(mode))
        return *status;
    // The silent run shows no window, so it needs no display.
    if (mode == UninstallMode::Silent && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    Welcome dialog;
    startUninstall(mode, dialog);
    application.exec();
    // A script must not read a run that left part of the suite behind as a success.
    return dialog.somethingLeft() ? 1 : 0;
}
