// "VORN TUIO": the driver's touches sent out as TUIO 1.1 cursors over UDP, by a menu-bar agent of
// its user. Exit codes: 0 after "-h", an orderly quit or a refused second instance; the signal's
// number when a signal ended the run; 1 when the driver is too old or the session has no X
// server; CommandWords::kRefused for a command line it does not take.

#include "vorn-tuio/app/qmainwidget.h"
#include "vorn-tuio/tuiocore.h"
#include "vorn-tuio/tuiooptions.h"
#include "vorn-tuio/tuiosystem.h"

#include "platform/cocoainitializer.h"
#include "platform/commandwords.h"
#include "platform/signalpipe.h"
#include "platform/xsession.h"
#include "platform/atspi/atspiplatform.h"
#include "platform/x11/desktopplatform.h"

#include <QApplication>
#include <QDebug>

#include <csignal>
#include <cstring>

using namespace vorntuio;

int main(int argc, char** argv)
{
    [[maybe_unused]] CocoaInitializer cocoa;
    runInstallerModes(argc, argv);
    if (!XSession::require(QStringLiteral("VORN TUIO"), CommandWords::asksForHelp(CommandWords::of(argc, argv))))
        return 1;

    QApplication application(argc, argv);
    if (const std::optional<int> answer = parseOptions(argc, argv))
        return *answer;
    const DesktopPlatform desktop;
    const AtspiPlatform accessibility;
    QApplication::setQuitOnLastWindowClosed(false);

    int exitCode = 0;
    // The log line and the quit run on this thread, from the event loop.
    SignalPipe signalPipe({SIGHUP, SIGTERM, SIGINT, SIGQUIT}, [&exitCode](int number) {
        qDebug().noquote() << QStringLiteral("Received %1... exiting...").arg(QString::fromLocal8Bit(strsignal(number)));
        exitCode = number;
        QCoreApplication::quit();
    });
    qDebug("Starting VORN TUIO... built %s %s", __TIME__, __DATE__);

    TuioCore core;
    exitCode = 1;
    if (!QMainWidget::instance()->start()) {
        QMainWidget::destroyInstance();
        return exitCode;
    }
    exitCode = 0;

    qDebug() << "Running...";
    QApplication::exec();
    qDebug() << "Exiting...";

    QMainWidget::instance()->shutDown();
    QMainWidget::destroyInstance();
    return exitCode;
}
