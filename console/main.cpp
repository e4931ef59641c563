// "VORN Daemon": without arguments the per-user tray agent, with one option word one console
// window per process.

#include "console/agentmodes.h"

#include "platform/x11/desktopplatform.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const DesktopPlatform desktop;
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    Q_INIT_RESOURCE(daemon);
    // Further arguments after the option word are ignored.
    const int result = argc == 1 ? SystrayMode() : OptionMode(QString::fromLocal8Bit(argv[1]));
    Q_CLEANUP_RESOURCE(daemon);
    return result;
}
