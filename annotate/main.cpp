// "VORN Annotate": drawing over every monitor with pens and touches.

#include "annotate/applicationmanager.h"
#include "annotate/driverlink.h"

#include "platform/commandwords.h"
#include "platform/xsession.h"
#include "platform/x11/desktopplatform.h"

#include <QApplication>

namespace {
// Handed to CommandWords together with the program name; the program accepts no words besides the
// help request.
const char* const kUsage =
    "Usage: VORN Annotate\n"
    "Draws over every monitor in use with the pens and touches of the driver's devices, until the\n"
    "driver asks it to quit. It takes no words.\n"
    "  -h, --help  this text\n";
}

int main(int argc, char** argv)
{
    const QString program = QStringLiteral("VORN Annotate");
    // Runs before QApplication exists, so a refused session ends with status 1 without Qt having
    // started.
    if (!XSession::require(program, CommandWords::asksForHelp(CommandWords::of(argc, argv))))
        return 1;
    QApplication application(argc, argv);
    const CommandWords words(program, QString::fromLatin1(kUsage));
    // An answer here is the exit status, returned before the manager is initialised.
    if (const std::optional<int> answer = words.check(QApplication::arguments().mid(1)))
        return *answer;
    const DesktopPlatform desktop;
    // Installed ahead of initializeApplication(), so messages logged during start-up already go
    // through it.
    qInstallMessageHandler(&vornannotate::outputHandler);
    vornannotate::ApplicationManager::get()->initializeApplication();
    return application.exec();
}
