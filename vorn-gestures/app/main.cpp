// "VORN Gestures": touches from the driver and from TUIO recognised as gestures and turned into
// desktop actions, by a menu-bar agent of its user. Every exit of a run ends with status 0; a
// command line it does not take, or a session without X, ends it at once with another.

#include "vorn-gestures/app/appgestureshell.h"
#include "vorn-gestures/app/installoptions.h"
#include "vorn-gestures/app/logappender.h"
#include "vorn-gestures/app/qmainwidget.h"
#include "vorn-gestures/services/fatalerror.h"

#include "platform/cocoainitializer.h"
#include "platform/desktopentries.h"
#include "platform/commandwords.h"
#include "platform/systemversion.h"
#include "platform/xsession.h"
#include "platform/atspi/atspiplatform.h"
#include "platform/x11/desktopplatform.h"
#include "platform/x11/desktopsystemactions.h"

#include <QApplication>
#include <QThreadPool>

using namespace vorngestures;

int main(int argc, char** argv)
{
    [[maybe_unused]] CocoaInitializer cocoa;
    handleInstallOptions(argc, argv);
    if (!XSession::require(QStringLiteral("VORN Gestures"), CommandWords::asksForHelp(CommandWords::of(argc, argv))))
        return 1;

    QApplication application(argc, argv);
    if (const std::optional<int> answer = answerCommandLine(QApplication::arguments().mid(1)))
        return *answer;
    const DesktopPlatform desktop;
    const AtspiPlatform accessibility;
    // The installed applications (the web browsers among them) are read on a worker, so the main
    // thread finds them read when it first asks.
    QThreadPool::globalInstance()->start([] { DesktopEntries::instance().applications(); });
    DesktopSystemActions systemActions;
    SystemActions::setInstance(&systemActions);
    qInstallMessageHandler(logMessageHandler);
    qWarning("VORN Gestures 2.6.8");
    const QVersionNumber version = SystemVersion::instance().version();
    qWarning("macOS release this host behaves as: %d.%d.%d", version.majorVersion(), version.minorVersion(),
             version.microVersion());

    AppGestureShell shell;
    GestureShell::setInstance(&shell);
    setFatalErrorHandler([](const QString& text) { QMainWidget::instance()->displayFatalErrorAndQuit(text); });

    QObject::connect(&application, &QCoreApplication::aboutToQuit, QMainWidget::instance(),
                     &QMainWidget::deinitializeApplication);
    QMainWidget::instance()->initializeApplication();
    QApplication::setQuitOnLastWindowClosed(false);

    const int code = QApplication::exec();
    QMainWidget::destroyInstance();
    setFatalErrorHandler(nullptr);
    GestureShell::setInstance(nullptr);
    SystemActions::setInstance(nullptr);
    return code;
}
