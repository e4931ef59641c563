#include "vorn-test/commandline.h"
#include "vorn-test/vorntest.h"

#include "platform/x11/desktopplatform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const DesktopPlatform desktop;
    QApplication::setApplicationVersion(QString::fromLatin1(vorntest::kVersion));
    vorntest::CommandLineArguments arguments;
    if (!vorntest::parseCommandLineArguments(arguments))
        return 1;
    // The window goes before the application object.
    vorntest::VORNTest window(arguments);
    return application.exec();
}
