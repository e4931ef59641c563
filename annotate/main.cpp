// "VORN Annotate": drawing over every monitor with pens and touches.

#include "annotate/applicationmanager.h"
#include "annotate/driverlink.h"

#include "platform/x11/desktopplatform.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const DesktopPlatform desktop;
    qInstallMessageHandler(&vornannotate::outputHandler);
    vornannotate::ApplicationManager::get()->initializeApplication();
    return application.exec();
}
