/*
 * Runs the app's life from startup checks to teardown through one shared instance. Initialization
 * checks the system and the driver API, connects, builds the tray menu and starts the timers; a
 * failure on the way leads to quitCleanly. That method either asks the running event loop to quit
 * or, before the loop runs, cleans up and exits by itself. Both ways reach
 * deinitializeApplication, which does its work once.
 */
#include "vorn-gestures/app/qmainwidget.h"

#include "vorn-gestures/app/logwindow.h"
#include "vorn-gestures/app/pressvisualizationwindow.h"
#include "vorn-gestures/app/widgethelpers.h"
#include "vorn-gestures/input/devicetable.h"
#include "vorn-gestures/input/touchsources.h"
#include "vorn-gestures/input/tuioinput.h"
#include "vorn-gestures/input/vornlink.h"
#include "vorn-gestures/output/eventposting.h"
#include "vorn-gestures/services/systemhelpers.h"
#include "vorn-gestures/services/uifocusmanager.h"
#include "appkit/kit/changehistorywindow.h"
#include "appkit/kit/dialogrunner.h"
#include "appkit/kit/screenwatcher.h"

#include "appkit/trayicon/qtfixedsystemtrayicon.h"
#include "platform/signalpipe.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QMenu>
#include <QSpacerItem>
#include <QThread>

#include <csignal>
#include <cstdlib>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that must be found in
// the global one.
static void initGesturesAppResources()
{
    Q_INIT_RESOURCE(gesturesapp);
}

namespace vorngestures {

namespace {
QMainWidget* theInstance = nullptr;
// Replaceable through setStartupChecks, which has to happen before initializeApplication to affect
// the checks made there.
StartupChecks theChecks = StartupChecks::system();
} // namespace

StartupChecks StartupChecks::system()
{
    StartupChecks checks;
    checks.osxMinorVersion = [] { return ::getOSXMinorVersionNumber(); };
    checks.apiLoaded = [] { return isVORNApiLoaded(); };
    checks.apiComplete = [] { return isVORNApiComplete(); };
    checks.driverVersionCompatible = [] { return HXCheckVORNVersionCompatibility(); };
    // The leading :: is needed: inside this member function the bare name would find the struct's
    // own field.
    checks.initializeEventPosting = [] { return ::initializeEventPosting(); };
    checks.exitProcess = [](int code) { std::exit(code); };
    return checks;
}

void QMainWidget::setStartupChecks(const StartupChecks& checks)
{
    theChecks = checks;
}

const StartupChecks& QMainWidget::startupChecks()
{
    return theChecks;
}

// Makes the object on demand, so a call after destroyInstance creates a fresh one that has not
// been initialized.
QMainWidget* QMainWidget::instance()
{
    if (!theInstance)
        theInstance = new QMainWidget;
    return theInstance;
}

void QMainWidget::destroyInstance()
{
    // The pointer is still set while the destructor runs, so code it reaches gets this object from
    // instance() and does not create a second one.
    delete theInstance;
    theInstance = nullptr;
}

QMainWidget::QMainWidget()
{
    initGesturesAppResources();
}

QMainWidget::~QMainWidget()
{
    unregisterWorkspaceNotifications();
    delete theSettingsWindow.data();
    // The icon shows the menu: it goes first.
    delete theTrayIcon;
    theTrayMenu.reset();
    if (theInterfaceMenu)
        theInterfaceMenu->deleteLater();
    if (theInstance == this)
        theInstance = nullptr;
}

// Only shows the box, despite its Quit button; ending the app is left to the caller.
void showQuitMessageBox(const QString& text, const QString& informativeText, QMessageBox::Icon icon)
{
    QMessageBox box;
    box.setIcon(icon);
    box.setText(text);
    box.setInformativeText(informativeText);
    box.addButton(QCoreApplication::translate("QMainWidget", "Quit"), QMessageBox::AcceptRole);
    // A row of its own keeps the box at least 400 pixels wide.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(400, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    vornkit::DialogRunner::instance().exec(box);
}

// Stops at the first failed check, so the user sees one box at most, and completeness is asked
// about only for an API that is loaded.
bool QMainWidget::runStartupChecks()
{
    if (theChecks.osxMinorVersion() <= 5) {
        showQuitMessageBox(tr("Incompatible system version"),
                           tr("This version of VORN Gestures requires Mac OS X 10.6 or later."), QMessageBox::Critical);
        return false;
    }
    if (!theChecks.apiLoaded()) {
        showQuitMessageBox(tr("Incompatible VORN version"),
                           tr("This version of VORN Gestures requires VORN version 6.\n\n"
                              "If you have installed VORN version 6, please try reinstalling it to correct this "
                              "issue. For further assistance, contact Brellin for support."),
                           QMessageBox::Critical);
        return false;
    }
    if (!theChecks.apiComplete()) {
        showQuitMessageBox(tr("Incompatible VORN version"),
                           tr("This version of VORN Gestures is not compatible with the installed copy of VORN 6.\n\n"
                              "Please contact Brellin for support for assistance."),
                           QMessageBox::Critical);
        return false;
    }
    return true;
}

void QMainWidget::initializeApplication()
{
    if (!runStartupChecks()) {
        // The real exitProcess does not come back, but a replacement may, so the return keeps the
        // rest of the startup from running.
        leave();
        return;
    }
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    setupUnixSignalNotifier();
    registerWorkspaceNotifications();
    connectToVORN();
    // Connecting can fail and quit. If the exit function returned, everything is already torn
    // down, and no tray menu or timers may be built on top of that.
    if (theDeinitialized)
        return;
    createTrayMenu();

    auto* stateTimer = new QTimer(this);
    stateTimer->setObjectName(QStringLiteral("driverStateTimer"));
    connect(stateTimer, &QTimer::timeout, this, &QMainWidget::checkVORNState);
    stateTimer->start(kDriverStateMs);
    // A zero timer fires only when an event loop turns, so the flag it sets tells quitCleanly that
    // quit() will be heard.
    QTimer::singleShot(0, this, &QMainWidget::eventLoopStarted);

    connect(new ScreenWatcher(this), &ScreenWatcher::geometryChanged, this, &QMainWidget::desktopSizeChanged);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &QMainWidget::applicationStateChanged);
    theUptimeTimer.start();

    // Until this timer exists, applicationStateChanged returns early, so activations during
    // startup do not open the settings window.
    theAppActivationTimer = new QTimer(this);
    theAppActivationTimer->setSingleShot(true);
    theAppActivationTimer->setInterval(kActivationDelayMs);
    connect(theAppActivationTimer, &QTimer::timeout, this, &QMainWidget::appActivationTimerCallback);

    QDir::setCurrent(QDir::homePath());
}

void QMainWidget::setupUnixSignalNotifier()
{
    // The three signals end in quitCleanly, so a kill or Ctrl+C releases touches and disconnects
    // the driver as a normal quit does. The callback keeps this, and the pipe is owned by this
    // object.
    theSignalPipe = std::make_unique<SignalPipe>(QList<int>{SIGTERM, SIGQUIT, SIGINT},
                                                 [this](int number) { handleTerminatingUnixSignal(number); });
    if (!theSignalPipe->isValid())
        displayFatalErrorAndQuit(tr("Couldn't create unix signal socket pair"));
}

void QMainWidget::handleTerminatingUnixSignal(int number)
{
    qDebug() << "Handling unix signal" << number;
    quitCleanly();
}

void QMainWidget::eventLoopStarted()
{
    theEventLoopRunning = true;
}

void QMainWidget::leave()
{
    quitCleanly();
}

void QMainWidget::quitCleanly()
{
    // The driver link's thread asks too: the quit is the main thread's.
    if (QThread::currentThread() != thread()) {
        // Invoked by name, so quitCleanly has to remain a slot or an invokable method.
        QMetaObject::invokeMethod(this, "quitCleanly", Qt::QueuedConnection);
        return;
    }
    // Here quit() makes the application emit aboutToQuit, which main connects to
    // deinitializeApplication. Before the loop runs quit() would have no effect, hence the direct
    // cleanup and exit below.
    if (theEventLoopRunning) {
        QCoreApplication::quit();
        return;
    }
    deinitializeApplication();
    theChecks.exitProcess(0);
}

void QMainWidget::displayFatalErrorAndQuit(const QString& error)
{
    // Logged before the box opens, so the message is on record even while the box waits for an
    // answer.
    qCritical().noquote() << "VORN Gestures fatal error:" << error;
    showQuitMessageBox(tr("VORN Gestures fatal error"), error, QMessageBox::Critical);
    quitCleanly();
}

void QMainWidget::deinitializeApplication()
{
    // The about-to-quit signal and a quit before the loop may both come.
    if (theDeinitialized)
        return;
    // Set before the work starts, so a quit requested from within one of the steps below does not
    // run them twice.
    theDeinitialized = true;
    // Held styluses and touches are let go first, while the driver link, the TUIO input and the
    // gesture actions still exist.
    releaseAllStyluses();
    releaseAllTouchSources();
    HXDisconnectFromVORN();
    // The input is stopped and freed before the touch sources are removed, so it no longer runs
    // when they go. It may be null when the quit comes early in startup.
    if (theTuioInput)
        theTuioInput->stop();
    theTuioInput.reset();
    removeAllTouchSources();
    if (theGestureActionsInitialized)
        deinitializeGestureActions();
    // The focus manager's queries end before the Accessibility service does.
    disableAutoKeyboardToggle();
    disableAppTracking();
    stopUIFocusQueries();
}

void QMainWidget::appMessageReceived(const QString& message)
{
    // Starting the app again while it runs thus brings up the settings window; other messages are
    // ignored.
    if (message == QLatin1String("instance started"))
        showSettingsWindow();
}

// Modal dialogs are not among the three windows tested, so theModalDialogOpen accounts for them.
bool QMainWidget::isAnyWindowOrDialogOpen() const
{
    const bool visible = (theLogWindow && theLogWindow->isVisible()) || (theSettingsWindow && theSettingsWindow->isVisible())
                         || (theChangeHistoryWindow && theChangeHistoryWindow->isVisible());
    return visible || theModalDialogOpen;
}

void QMainWidget::applicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive || !theAppActivationTimer)
        return;
    // Becoming active opens the settings only after a delay, and not within theActivationGraceMs
    // of startup. An activation that finds a window open also cancels a delay already running.
    if (isAnyWindowOrDialogOpen() || theUptimeTimer.elapsed() <= theActivationGraceMs)
        theAppActivationTimer->stop();
    else
        theAppActivationTimer->start();
}

void QMainWidget::appActivationTimerCallback()
{
    // Asked again because a window or dialog may have opened during the delay.
    if (!isAnyWindowOrDialogOpen())
        showSettingsWindow();
}

} // namespace vorngestures
