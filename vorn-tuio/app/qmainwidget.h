#pragma once

#include "vorn-tuio/app/changehistorywindow.h"
#include "vorn-tuio/app/settingsdialog.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QTimer;
class QtFixedSystemTrayIcon;

namespace vorntuio {

class FrameThread;
class TuioCore;

// The TUIO app's controller in the main thread, a widget that is never shown: the tray icon and
// its menu, the timers that poll the driver and the front application, the settings and
// change-history windows, the frame thread, the start before the event loop and the shutdown
// after it. The driver thread and the session notices reach it by queued calls of its slots.
class QMainWidget : public QWidget
{
    Q_OBJECT
public:
    // The living controller, made on the first call for the process's TuioCore (which must
    // exist).
    static QMainWidget* instance();
    // Destroys the controller made by instance(), after its shutDown.
    static void destroyInstance();
    ~QMainWidget() override;

    // Starts the driver thread and asks for the connection, makes the timers and the tray icon.
    // False, after the log line, when the driver is too old for this app.
    bool start();
    // Stops the frame thread, the mouse tracking and the driver link, then the servers (each
    // sends its stop bundles).
    void shutDown();

    // How long after start the app's activation does not open the settings window.
    static constexpr int kActivationGraceMs = 4999;
    static constexpr int kActivationDelayMs = 250;
    static constexpr int kIconRefreshMs = 3000;
    static constexpr int kDriverStateMs = 2000;
    static constexpr int kFrontProcessMs = 1000;
    // Tests shorten the grace.
    void setActivationGraceMs(int ms) { theActivationGraceMs = ms; }

    QMenu* trayMenu() const { return theTrayMenu.get(); }
    QtFixedSystemTrayIcon* trayIcon() const { return theTrayIcon; }
    SettingsDialog* settingsDialog() const { return theSettingsDialog; }
    ChangeHistoryWindow* changeHistoryWindow() const { return theChangeHistoryWindow.get(); }
    bool isSetUpDone() const { return theSetUpDone; }
    bool isFrameThreadRunning() const;

public slots:
    void connectToVORNInMainThread();
    void onVORNConnectionOpened();
    void onVORNConnectionClosed();
    void showSettingsWindow();
    void showChangeHistoryWindow();
    void checkVORNState();
    void checkFrontProcessChanged();
    void activateApplication();
    void deactivateApplication();
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void applicationStateChanged(Qt::ApplicationState state);
    void appActivationTimerCallback();
    void updateStatusText();
    void onSettingsDialogFinished(int code);
    void updateSystemTrayIcon();

private:
    explicit QMainWidget(TuioCore& core);

    void setUpAfterFirstConnection();
    void setUpTray();
    void setupUserSwitchNotifications();
    bool isEitherWindowVisible() const;
    QTimer* makeTimer(const char* name, int intervalMs, bool singleShot, void (QMainWidget::*slot)());

    TuioCore& theCore;
    QAction* theSettingsAction = nullptr;
    QAction* theChangeHistoryAction = nullptr;
    QAction* theStatusAction = nullptr;
    QtFixedSystemTrayIcon* theTrayIcon = nullptr;
    std::unique_ptr<QMenu> theTrayMenu;
    std::unique_ptr<FrameThread> theFrameThread;
    QPointer<SettingsDialog> theSettingsDialog; // no parent; deleted when finished or with this
    std::unique_ptr<ChangeHistoryWindow> theChangeHistoryWindow;
    QElapsedTimer theStartClock;
    QTimer* theActivationTimer = nullptr;
    QTimer* theIconTimer = nullptr;
    int theActivationGraceMs = kActivationGraceMs;
    int theSessionObserver = 0;
    bool theSetUpDone = false;
};

} // namespace vorntuio
