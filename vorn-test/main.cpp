/*
 * Checks the X session and then the command line, returning 1 if either fails, before it builds
 * the window and runs the event loop.
 */
#include "vorn-test/commandline.h"
#include "vorn-test/vorntest.h"

#include "platform/commandwords.h"
#include "platform/xsession.h"
#include "platform/x11/desktopplatform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Comes before QApplication, whose constructor aborts the process when it cannot reach a
    // display.
    if (!XSession::require(QStringLiteral("VORN Test"), CommandWords::asksForHelp(CommandWords::of(argc, argv))))
        return 1;
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(vorntest::kVersion));
    vorntest::CommandLineArguments arguments;
    if (!vorntest::parseCommandLineArguments(arguments))
        return 1;
    const DesktopPlatform desktop;
    // The window goes before the application object.
    vorntest::VORNTest window(arguments);
    return application.exec();
}
