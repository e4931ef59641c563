#include "vorn-tuio/app/qmainwidget.h"

#include "vorn-tuio/app/changehistorywindow.h"
#include "vorn-tuio/app/settingsdialog.h"
#include "vorn-tuio/driverlink.h"
#include "vorn-tuio/framethread.h"
#include "vorn-tuio/mouseemulation.h"
#include "vorn-tuio/touchrouting.h"
#include "vorn-tuio/tuiocore.h"
#include "vorn-tuio/tuioprefs.h"
#include "vorn-tuio/tuiosystem.h"
#include "vorn-tuio/eventtapthreads.h"

#include "appkit/trayicon/qtfixedsystemtrayicon.h"
#include "appkit/workspace/workspacehelpers.h"
#include "platform/workspace.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QMenu>
#include <QTimer>

// The icons live in this library: named here, they are linked into every program that makes the
// widget.
static void initTuioAppResources()
{
    Q_INIT_RESOURCE(tuioapp);
}

namespace vorntuio {

namespace {
QMainWidget* theInstance = nullptr;
}

QMainWidget* QMainWidget::instance()
{
    if (!theInstance)
        theInstance = new QMainWidget(*TuioCore::instance());
    return theInstance;
}

void QMainWidget::destroyInstance()
{
    delete theInstance;
    theInstance = nullptr;
}

QMainWidget::QMainWidget(TuioCore& core)
    : theCore(core)
{
    initTuioAppResources();
    theCore.driverLink().setController(this);
}

QMainWidget::~QMainWidget()
{
    if (theSessionObserver)
        Workspace::removeSessionObserver(theSessionObserver);
    delete theSettingsDialog.data();
    // The icon keeps the menu it shows: it goes first.
    delete theTrayIcon;
    theTrayMenu.reset();
    if (theInstance == this)
        theInstance = nullptr;
}

bool QMainWidget::isFrameThreadRunning() const
{
    return theFrameThread && theFrameThread->isRunning();
}

QTimer* QMainWidget::makeTimer(const char* name, int intervalMs, bool singleShot, void (QMainWidget::*slot)())
{
    auto* timer = new QTimer(this);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    connect(timer, &QTimer::timeout, this, slot);
    return timer;
}

bool QMainWidget::start()
{
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    qDebug() << "...connecting to the VORN";
    if (!theCore.driverLink().startDriverThread()) {
        qDebug() << "Failed to connect to the VORN! exiting...";
        return false;
    }
    theCore.driverLink().connectToVORN();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &QMainWidget::applicationStateChanged);
    theActivationTimer =
        makeTimer("activationTimer", kActivationDelayMs, true, &QMainWidget::appActivationTimerCallback);
    theStartClock.start();
    makeTimer("driverStateTimer", kDriverStateMs, false, &QMainWidget::checkVORNState)->start();
    setUpTray();
    return true;
}

void QMainWidget::setUpTray()
{
    theSettingsAction = new QAction(tr("&Settings..."), this);
    theSettingsAction->setEnabled(theCore.driverLink().isVORNConnected());
    connect(theSettingsAction, &QAction::triggered, this, &QMainWidget::showSettingsWindow);
    theChangeHistoryAction = new QAction(QStringLiteral("&Change History"), this);
    connect(theChangeHistoryAction, &QAction::triggered, this, &QMainWidget::showChangeHistoryWindow);

    theTrayMenu = std::make_unique<QMenu>();
    theTrayMenu->addAction(QStringLiteral("VORN TUIO"))->setEnabled(false);
    theStatusAction = theTrayMenu->addAction(theCore.routing().statusText());
    theStatusAction->setEnabled(false);
    theTrayMenu->addSeparator();
    theTrayMenu->addAction(theSettingsAction);
    theTrayMenu->addAction(theChangeHistoryAction);
    connect(theTrayMenu.get(), &QMenu::aboutToShow, this, &QMainWidget::updateStatusText);

    theTrayIcon = new QtFixedSystemTrayIcon(this);
    theTrayIcon->setContextMenu(theTrayMenu.get());
    // Until this first refresh (or the connection's) the icon stays hidden.
    theIconTimer = makeTimer("iconTimer", kIconRefreshMs, true, &QMainWidget::updateSystemTrayIcon);
    theIconTimer->start();
}

void QMainWidget::setUpAfterFirstConnection()
{
    startMouseTrackingThread();
    setupUserSwitchNotifications();
    theCore.mouseEmulation().loadMouseEmulationSettings();
    theCore.routing().startTUIOServers();
    makeTimer("frontProcessTimer", kFrontProcessMs, false, &QMainWidget::checkFrontProcessChanged)->start();
    theFrameThread = std::make_unique<FrameThread>(theCore.routing());
    theFrameThread->start();
    theSetUpDone = true;
}

// The TUIO app's receiver of the session notices.
void QMainWidget::setupUserSwitchNotifications()
{
    theSessionObserver = Workspace::addSessionObserver([](bool active) {
        qDebug() << (active ? "User session became active" : "User session resigned active");
        QMetaObject::invokeMethod(QMainWidget::instance(), active ? "activateApplication" : "deactivateApplication",
                                  Qt::QueuedConnection);
    });
}

void QMainWidget::shutDown()
{
    if (theFrameThread)
        theFrameThread->stop();
    stopMouseTrackingThread();
    theCore.driverLink().disconnectFromDriver(true);
    theCore.routing().stopTUIOServers();
}

void QMainWidget::connectToVORNInMainThread()
{
    theCore.driverLink().openConnection();
}

void QMainWidget::onVORNConnectionOpened()
{
    if (!theSetUpDone)
        setUpAfterFirstConnection();
    updateSystemTrayIcon();
    if (theSettingsDialog)
        theSettingsDialog->setEnabled(true);
}

void QMainWidget::onVORNConnectionClosed()
{
    updateSystemTrayIcon();
    if (theSettingsDialog)
        theSettingsDialog->setEnabled(false);
}

void QMainWidget::showSettingsWindow()
{
    if (!theCore.driverLink().isVORNConnected()) {
        qWarning() << "Cannot show settings dialog when there is no connection to the VORN";
        return;
    }
    if (!theSettingsDialog) {
        theSettingsDialog = new SettingsDialog;
        theSettingsDialog->setModal(false);
        connect(theSettingsDialog, &QDialog::finished, this, &QMainWidget::onSettingsDialogFinished);
    }
    theSettingsDialog->show();
    theSettingsDialog->raise();
    theSettingsDialog->activateWindow();
    bringWidgetWindowToFront(theSettingsDialog);
}

void QMainWidget::showChangeHistoryWindow()
{
    if (!theChangeHistoryWindow)
        theChangeHistoryWindow = makeChangeHistoryWindow();
    theChangeHistoryWindow->show();
    theChangeHistoryWindow->raise();
    bringWidgetWindowToFront(theChangeHistoryWindow.get());
}

void QMainWidget::checkVORNState()
{
    if (theCore.driverLink().isVORNConnected())
        theCore.mouseEmulation().applyMouseEmulation();
    else
        theCore.driverLink().connectToVORN();
}

void QMainWidget::checkFrontProcessChanged()
{
    theCore.mouseEmulation().checkFrontProcessChanged();
}

void QMainWidget::activateApplication()
{
    theCore.mouseEmulation().activateApp();
}

void QMainWidget::deactivateApplication()
{
    theCore.mouseEmulation().deactivateApp();
}

void QMainWidget::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger && theTrayMenu)
        theTrayMenu->popup(QCursor::pos());
}

bool QMainWidget::isEitherWindowVisible() const
{
    return (theChangeHistoryWindow && theChangeHistoryWindow->isVisible()) ||
           (theSettingsDialog && theSettingsDialog->isVisible());
}

void QMainWidget::applicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive || !theActivationTimer)
        return;
    if (!isEitherWindowVisible() && theStartClock.elapsed() > theActivationGraceMs)
        theActivationTimer->start();
    else
        theActivationTimer->stop();
}

void QMainWidget::appActivationTimerCallback()
{
    if (!isEitherWindowVisible())
        showSettingsWindow();
}

void QMainWidget::updateStatusText()
{
    if (theStatusAction)
        theStatusAction->setText(theCore.routing().statusText());
}

void QMainWidget::onSettingsDialogFinished(int code)
{
    if (code == QDialog::Accepted) {
        theCore.mouseEmulation().applySettingsAfterDialog();
        updateSystemTrayIcon();
    }
    if (theSettingsDialog)
        theSettingsDialog->deleteLater();
    theSettingsDialog = nullptr;
}

void QMainWidget::updateSystemTrayIcon()
{
    if (!theTrayIcon)
        return;
    const bool connected = theCore.driverLink().isVORNConnected();
    theIconTimer->stop();
    theTrayIcon->setIcon(QIcon(connected ? QStringLiteral(":/mac/icon-mac.png")
                                         : QStringLiteral(":/mac/icon-mac-no-connection.png")));
    theSettingsAction->setEnabled(connected);
    // "tuio show icon" (or "-i") hides the icon only while connected.
    theTrayIcon->setVisible(!connected || getPref(kTuioShowIcon, PrefTypeBool, 0).toBool());
}

} // namespace vorntuio
