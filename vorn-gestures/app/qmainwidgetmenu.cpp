// The controller's menu-bar menu and icon, the interface modes, the gesture profiles and the
// app's windows.

#include "vorn-gestures/app/qmainwidget.h"

#include "ui_changehistorywindow.h"

#include "vorn-gestures/app/logappender.h"
#include "vorn-gestures/app/logwindow.h"
#include "vorn-gestures/app/pressvisualizationwindow.h"
#include "vorn-gestures/app/profileconfirmationdialog.h"
#include "vorn-gestures/app/settingswindowactions.h"
#include "vorn-gestures/app/settingswindownoactions.h"
#include "vorn-gestures/app/widgethelpers.h"
#include "vorn-gestures/input/profileimport.h"
#include "vorn-gestures/input/vornlink.h"
#include "vorn-gestures/services/gesturepreferences.h"
#include "vorn-gestures/services/preferencecache.h"
#include "vorn-gestures/services/profileexport.h"
#include "appkit/kit/changehistorywindow.h"
#include "appkit/kit/dialogrunner.h"
#include "appkit/kit/openfiledialog.h"
#include "vorn-gestures/shell/shellpreferences.h"

#include "appkit/trayicon/qtfixedsystemtrayicon.h"
#include "platform/pathmapper.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>

#include <algorithm>

namespace vorngestures {

namespace {
const char kProfileFolder[] = "/Library/Application Support/VORN";
const char kDontShowProfileWarning[] = "gesture dont show profile warning";

bool gestureBool(const char* name)
{
    return getGesturePreference(name, HXPrefTypeBool).toBool();
}

QIcon menuBarIcon(const QString& name)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/%1.png").arg(name), QSize(18, 18));
    icon.addFile(QStringLiteral(":/icons/%1@2x.png").arg(name), QSize(36, 36));
    return icon;
}
} // namespace

void QMainWidget::createTrayMenu()
{
    theSettingsAction = new QAction(tr("&Settings..."), this);
    connect(theSettingsAction, &QAction::triggered, this, &QMainWidget::showSettingsWindow);
    const QString logTitle = localizedTitleForKey(QStringLiteral("log"));
    const QString historyTitle = localizedTitleForKey(QStringLiteral("history"));
    theLogAction = new QAction(logTitle, this);
    connect(theLogAction, &QAction::triggered, this, &QMainWidget::showLogWindowMenuItem);
    theHistoryAction = new QAction(historyTitle, this);
    connect(theHistoryAction, &QAction::triggered, this, &QMainWidget::showChangeHistoryWindow);
    theLoadProfileFromFileAction = new QAction(tr("Load Profile From File..."), this);
    connect(theLoadProfileFromFileAction, &QAction::triggered, this, &QMainWidget::importSettings);
    theSaveProfileAction = new QAction(tr("Save Profile..."), this);
    connect(theSaveProfileAction, &QAction::triggered, this, &QMainWidget::exportSettings);
    theEnableAction = new QAction(tr("Enable VORN Gestures"), this);
    theEnableAction->setCheckable(true);
    connect(theEnableAction, &QAction::triggered, this, &QMainWidget::toggleApplicationEnabled);

    theInterfaceMenu = new QMenu(tr("Interface"));
    auto addMode = [this](const QString& text, void (QMainWidget::*slot)()) {
        auto* action = new QAction(text, theInterfaceMenu);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, slot);
        theInterfaceMenu->addAction(action);
        return action;
    };
    theInterfaceAllAction = addMode(tr("All"), &QMainWidget::setInterfaceAll);
    theInterfaceSingleTouchOnlyAction = addMode(tr("Single Touch Only"), &QMainWidget::setInterfaceSingleTouchOnly);
    theInterfaceAPIOnlyAction = addMode(tr("API Only"), &QMainWidget::setInterfaceAPIOnly);
    theInterfaceMenu->addSeparator();
    theInterfaceMenu->addAction(theEnableAction);
    theInterfaceAction = theInterfaceMenu->menuAction();

    theProfilesMenu = new QMenu(tr("Load Profile"), this);
    theLoadProfileAction = theProfilesMenu->menuAction();
    connect(theProfilesMenu, &QMenu::aboutToShow, this, &QMainWidget::buildProfilesMenu);

    theTrayMenu = std::make_unique<QMenu>();
    theTrayMenu->addAction(localizedTitleForKey(QStringLiteral("name")))->setEnabled(false);
    theTrayMenu->addAction(tr("Touch gestures for the VORN driver"))->setEnabled(false);
    theTrayMenu->addSeparator();
    theTrayMenu->addAction(theSettingsAction);
    if (!logTitle.isEmpty())
        theTrayMenu->addAction(theLogAction);
    if (!historyTitle.isEmpty())
        theTrayMenu->addAction(theHistoryAction);
    theTrayMenu->addSeparator();
    theTrayMenu->addAction(theLoadProfileFromFileAction);
    theTrayMenu->addAction(theSaveProfileAction);
    theTrayMenu->addAction(theLoadProfileAction);
    theTrayMenu->addSeparator();
    theTrayMenu->addAction(theInterfaceAction);

    theTrayIcon = new QtFixedSystemTrayIcon(this);
    theTrayIcon->setContextMenu(theTrayMenu.get());
    connect(theTrayIcon, &QSystemTrayIcon::activated, this, &QMainWidget::trayIconActivated);

    theTrayIconTimer.setInterval(kTrayIconRefreshMs);
    theTrayIconTimer.setSingleShot(true);
    connect(&theTrayIconTimer, &QTimer::timeout, this, &QMainWidget::updateTrayIcon);
    theTrayIconTimer.start();
}

void QMainWidget::updateTrayIcon()
{
    if (!theTrayMenu)
        return;
    const bool connected = HXIsConnectedToVORN();
    theTrayIconTimer.stop();
    for (QAction* action : {theInterfaceAction, theInterfaceAllAction, theInterfaceSingleTouchOnlyAction,
                            theInterfaceAPIOnlyAction})
        action->setEnabled(connected);
    theInterfaceMenu->setEnabled(connected);
    theEnableAction->setChecked(gestureBool("enabled"));
    theEnableAction->setVisible(getBooleanPreference(QStringLiteral("gesture show enable app setting"), false));
    for (QAction* action : {theEnableAction, theSettingsAction, theLoadProfileFromFileAction, theSaveProfileAction})
        action->setEnabled(connected);

    if (connected) {
        const bool apiOnly = isAPIOnly();
        theLoadProfileAction->setEnabled(!apiOnly);
        theProfilesMenu->setEnabled(!apiOnly);
        theInterfaceAllAction->setChecked(isInterfaceAll());
        theInterfaceSingleTouchOnlyAction->setChecked(isInterfaceSingleTouchOnly());
        theInterfaceAPIOnlyAction->setChecked(isInterfaceAPIOnly());
        theEnableAction->setChecked(gestureBool("enabled"));
        buildProfilesMenu();
        theTrayIcon->setIcon(menuBarIcon(QStringLiteral("icon-mac")));
        updateTrayIconVisibility();
    } else {
        theLoadProfileAction->setEnabled(false);
        theProfilesMenu->setEnabled(false);
        theTrayIcon->setIcon(menuBarIcon(QStringLiteral("icon-no-connection-mac")));
        theTrayIcon->show();
    }
}

void QMainWidget::updateTrayIconVisibility()
{
    if (!theTrayIcon)
        return;
    if (HXIsConnectedToVORN() && !gestureBool("menu icon visible")) {
        if (theTrayIcon->isVisible())
            theTrayIcon->hide();
    } else if (!theTrayIcon->isVisible()) {
        theTrayIcon->show();
    }
}

void QMainWidget::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger && theTrayIcon->contextMenu())
        theTrayIcon->contextMenu()->popup(QCursor::pos());
}

void QMainWidget::toggleApplicationEnabled()
{
    const bool enabled = gestureBool("enabled");
    if (enabled) {
        theModalDialogOpen = true;
        QMessageBox question(QMessageBox::Question, tr("Disable VORN Gestures?"),
                             tr("Are you sure you want to disable VORN Gestures? You will need another pointing "
                                "device other than your touch device to control the system."),
                             QMessageBox::Yes | QMessageBox::No);
        question.setDefaultButton(QMessageBox::NoButton);
        const int answer = vornkit::DialogRunner::instance().exec(question);
        theModalDialogOpen = false;
        if (answer != QMessageBox::Yes) {
            theEnableAction->setChecked(true);
            return;
        }
    }
    setGesturePreference("enabled", HXPrefTypeBool, !enabled);
    theEnableAction->setChecked(!enabled);
}

void QMainWidget::uncheckInterfaceMenuItems()
{
    for (QAction* action : theInterfaceMenu->actions())
        action->setChecked(false);
}

void QMainWidget::setInterfaceMode(bool disableMultitouch, bool apiOnly, QAction* chosen)
{
    setGesturePreference("disable multitouch gestures", HXPrefTypeBool, disableMultitouch);
    setGesturePreference("APIonly", HXPrefTypeBool, apiOnly);
    uncheckInterfaceMenuItems();
    chosen->setChecked(true);
}

void QMainWidget::setInterfaceAll()
{
    setInterfaceMode(false, false, theInterfaceAllAction);
}

void QMainWidget::setInterfaceSingleTouchOnly()
{
    setInterfaceMode(true, false, theInterfaceSingleTouchOnlyAction);
}

void QMainWidget::setInterfaceAPIOnly()
{
    setInterfaceMode(false, true, theInterfaceAPIOnlyAction);
}

QStringList QMainWidget::listProfileFiles()
{
    QFileInfoList entries;
    const QStringList pattern{QStringLiteral("*.gpf")};
    const QString folders[] = {PathMapper::map(QString::fromLatin1(kProfileFolder)),
                               QDir::homePath() + QString::fromLatin1(kProfileFolder)};
    for (const QString& folder : folders)
        entries += QDir(folder).entryInfoList(pattern, QDir::Files, QDir::Unsorted);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    QStringList paths;
    for (const QFileInfo& entry : entries)
        paths << entry.absoluteFilePath();
    return paths;
}

void QMainWidget::buildProfilesMenu()
{
    if (!HXIsConnectedToVORN() || isAPIOnly())
        return;
    // Picking a profile rebuilds this menu while the picked entry is still signalling: the old
    // entries go later.
    for (QAction* old : theProfilesMenu->actions()) {
        theProfilesMenu->removeAction(old);
        old->deleteLater();
    }
    const QStringList files = listProfileFiles();
    if (files.isEmpty()) {
        theProfilesMenu->addAction(tr("No profiles found"))->setEnabled(false);
        return;
    }
    for (const QString& path : files) {
        QAction* entry = theProfilesMenu->addAction(QFileInfo(path).fileName());
        entry->setData(path);
        connect(entry, &QAction::triggered, this, &QMainWidget::profileMenuPicked);
    }
}

void QMainWidget::profileMenuPicked()
{
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    const QString path = entry->data().toString();
    if (!getBooleanPreference(QString::fromLatin1(kDontShowProfileWarning), false)) {
        theModalDialogOpen = true;
        ProfileConfirmationDialog dialog(QFileInfo(path).fileName());
        const int result = vornkit::DialogRunner::instance().exec(dialog);
        theModalDialogOpen = false;
        if (result != QDialog::Accepted)
            return;
        if (dialog.isDontShowAgainChecked())
            setBooleanPreference(QString::fromLatin1(kDontShowProfileWarning), true);
    }
    loadProfileFromFile(path);
}

void QMainWidget::exportSettings()
{
    theModalDialogOpen = true;
    const QString path =
        vornkit::runSaveFileDialog(this, tr("Export profile"), QString(), tr("VORN Gestures Profile (*.gpf)"));
    theModalDialogOpen = false;
    if (!path.isEmpty())
        exportProfileFile(path);
}

void QMainWidget::importSettings()
{
    theModalDialogOpen = true;
    const QString path = vornkit::runOpenFileDialog(this, tr("Select a profile file to import"), QString(),
                                                    tr("VORN Gestures Profile (*.gpf *.ini)"), nullptr, {});
    theModalDialogOpen = false;
    if (!path.isEmpty())
        loadProfileFromFile(path);
}

// The driver takes the writes one request at a time: they run on the job's thread, and the app
// applies the new settings once they are all in. A file chosen meanwhile follows in its turn.
void QMainWidget::loadProfileFromFile(const QString& filePath)
{
    ProfileImportJob* previous = nullptr;
    for (ProfileImportJob* job : findChildren<ProfileImportJob*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!job->isDone())
            previous = job;
    }
    auto* job = new ProfileImportJob(filePath, this);
    connect(job, &ProfileImportJob::finished, this, [this, job] {
        ShellPreferences::instance().clearCaches();
        handleSettingsChanged();
        job->deleteLater();
    });
    if (previous)
        connect(previous, &ProfileImportJob::finished, job, &ProfileImportJob::start);
    else
        job->start();
}

void QMainWidget::showSettingsWindow()
{
    if (!HXIsConnectedToVORN()) {
        qWarning("Cannot show settings window while not connected to the VORN");
        return;
    }
    if (!theSettingsWindow) {
        if (isAPIOnly())
            theSettingsWindow = new SettingsWindowNoActions(this);
        else
            theSettingsWindow = new SettingsWindowActions(this);
        theSettingsWindow->setWindowFlag(Qt::Window);
        connect(theSettingsWindow, SIGNAL(closing()), this, SLOT(settingsWindowClosed()));
        connect(theSettingsWindow, SIGNAL(settingsChanged()), this, SLOT(handleSettingsChanged()));
    }
    theSettingsWindow->show();
    theSettingsWindow->raise();
    theSettingsWindow->activateWindow();
    bringWindowToFront(theSettingsWindow);
}

void QMainWidget::closeSettingsWindow()
{
    if (!theSettingsWindow)
        return;
    SettingsWindow* window = theSettingsWindow;
    theSettingsWindow = nullptr;
    window->hide();
    // The window may be inside its own close event: it goes when that is over.
    window->deleteLater();
}

void QMainWidget::settingsWindowClosed()
{
    closeSettingsWindow();
}

void QMainWidget::showLogWindowMenuItem()
{
    if (!theLogWindow) {
        LogAppender& appender = LogAppender::instance();
        theLogWindow = new LogWindow(this, appender.joinedLines());
        theLogWindow->setWindowFlag(Qt::Window);
        connect(&appender, &LogAppender::appendText, theLogWindow->textView(), &QPlainTextEdit::appendPlainText,
                Qt::QueuedConnection);
    }
    theLogWindow->show();
    theLogWindow->raise();
    bringWindowToFront(theLogWindow);
}

void QMainWidget::showChangeHistoryWindow()
{
    if (!theChangeHistoryWindow) {
        theChangeHistoryWindow = makeChangeHistoryWindow();
    }
    theChangeHistoryWindow->show();
    theChangeHistoryWindow->raise();
    theChangeHistoryWindow->activateWindow();
    bringWindowToFront(theChangeHistoryWindow.get());
}

std::unique_ptr<vornkit::ChangeHistoryWindow> makeChangeHistoryWindow()
{
    auto window = std::make_unique<vornkit::ChangeHistoryWindow>(
        std::make_unique<vornkit::GeneratedChangeHistoryForm<Ui::ChangeHistoryWindow>>(),
        QStringLiteral(":/changeHistory.html"));
    window->setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    return window;
}

void QMainWidget::updatePressVisualizationWindow()
{
    const bool wanted = HXIsConnectedToVORN() && !isAPIOnly() && gestureBool("gesture press visual feedback");
    if (wanted) {
        if (!thePressVisualizationWindow)
            thePressVisualizationWindow = new PressVisualizationWindow(this);
    } else if (thePressVisualizationWindow) {
        delete thePressVisualizationWindow.data();
    }
}

void QMainWidget::startPressVisualization(int screenX, int screenY, int timeMS)
{
    if (thePressVisualizationWindow)
        QMetaObject::invokeMethod(thePressVisualizationWindow, "startVisualization", Qt::QueuedConnection,
                                  Q_ARG(int, screenX), Q_ARG(int, screenY), Q_ARG(int, timeMS));
}

void QMainWidget::cancelPressVisualization()
{
    if (thePressVisualizationWindow)
        QMetaObject::invokeMethod(thePressVisualizationWindow, "cancelVisualization", Qt::QueuedConnection);
}

} // namespace vorngestures
