#pragma once

// The gestures app's controller: a widget that is never shown and exists once per process. It
// owns the menu-bar icon and its menu, the app's windows and timers, the driver connection's
// follow-up and the TUIO input, and keeps the five interface states that decide whether touches
// flow in, whether gestures become system events and whether touches and styluses count.
// Other threads only read its states and queue calls to it.

#include "vorn-gestures/app/logwindow.h"
#include "vorn-gestures/app/pressvisualizationwindow.h"
#include "vorn-gestures/app/settingswindow.h"

#include <QElapsedTimer>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSocketNotifier;
class QtFixedSystemTrayIcon;
class SignalPipe;
class TuioInput;

namespace vornkit {
class ChangeHistoryWindow;
}

namespace vorngestures {

// What the start-up checks ask; tests answer with their own.
struct StartupChecks
{
    std::function<int()> osxMinorVersion;
    std::function<bool()> apiLoaded;
    std::function<bool()> apiComplete;
    std::function<bool()> driverVersionCompatible;
    std::function<bool()> initializeEventPosting;
    // Ends the process after a quit outside the event loop.
    std::function<void(int)> exitProcess;
    static StartupChecks system();
};

class QMainWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDriverStateMs = 3000;
    static constexpr int kTrayIconRefreshMs = 3000;
    static constexpr int kActivationDelayMs = 250;
    static constexpr qint64 kActivationGraceMs = 4999;

    // The controller, made on the first call (no parent).
    static QMainWidget* instance();
    // Deletes the controller (after the event loop); the next instance() makes a new one.
    static void destroyInstance();
    ~QMainWidget() override;

    static void setStartupChecks(const StartupChecks& checks);
    static const StartupChecks& startupChecks();

    // The start-up sequence, once, from main.
    void initializeApplication();

    // The interface states; any thread.
    bool touchesEnabled();
    bool stylusEnabled();
    bool isSystemOutputInterfaceActive() const { return theSystemOutputActive.load(); }
    bool isTouchInputActive() const { return theTouchInputActive.load(); }
    bool isTouchOutputActive() const { return theTouchOutputActive.load(); }
    bool areTouchesActive() const { return theTouchesActive.load(); }
    bool areStylusesActive() const { return theStylusActive.load(); }
    bool isGestureActionsInitialized() const { return theGestureActionsInitialized; }
    bool isApplicationInitialized() const { return theApplicationInitialized; }
    // From any thread; applied in the main thread.
    void setUserSessionIsActive(bool active);

    // What tests look at.
    QMenu* trayMenu() const { return theTrayMenu.get(); }
    QMenu* interfaceMenu() const { return theInterfaceMenu; }
    QMenu* profilesMenu() const { return theProfilesMenu; }
    QtFixedSystemTrayIcon* trayIcon() const { return theTrayIcon; }
    QAction* enableAction() const { return theEnableAction; }
    QAction* settingsAction() const { return theSettingsAction; }
    QAction* interfaceAction() const { return theInterfaceAction; }
    QAction* interfaceAllAction() const { return theInterfaceAllAction; }
    QAction* interfaceSingleTouchOnlyAction() const { return theInterfaceSingleTouchOnlyAction; }
    QAction* interfaceAPIOnlyAction() const { return theInterfaceAPIOnlyAction; }
    QAction* loadProfileAction() const { return theLoadProfileAction; }
    QAction* loadProfileFromFileAction() const { return theLoadProfileFromFileAction; }
    QAction* saveProfileAction() const { return theSaveProfileAction; }
    SettingsWindow* settingsWindow() const { return theSettingsWindow; }
    LogWindow* logWindow() const { return theLogWindow; }
    vornkit::ChangeHistoryWindow* changeHistoryWindow() const { return theChangeHistoryWindow.get(); }
    PressVisualizationWindow* pressVisualizationWindow() const { return thePressVisualizationWindow; }
    TuioInput* tuioInput() const { return theTuioInput.get(); }
    QVariantMap tuioSettings() const { return theTuioSettings; }
    bool isEventLoopRunning() const { return theEventLoopRunning; }
    bool isModalDialogOpen() const { return theModalDialogOpen; }
    QTimer* activationTimer() const { return theAppActivationTimer; }
    // Tests shorten the start's grace before an activation opens the preferences.
    void setActivationGraceMs(qint64 ms) { theActivationGraceMs = ms; }

    // The TUIO snapshot: the six TUIO preferences and the TUIO monitor's rectangle.
    static QVariantMap currentTUIOSettings();
    // The profiles of both profile folders, sorted by file name.
    static QStringList listProfileFiles();

public slots:
    void onVORNConnectionOpened();
    void onVORNConnectionClosed();
    void initializeApplicationAfterVORNIsConnected();
    void checkVORNState();
    void showLogWindowMenuItem();
    void showSettingsWindow();
    void settingsWindowClosed();
    void TUIOTimerFire();
    void deinitializeApplication();
    void desktopSizeChanged(int screen);
    void initializeTUIO();
    void deinitializeTUIO();
    void handleSettingsChanged();
    void handleConnectedDevicesChanged();
    void showChangeHistoryWindow();
    void updateAutoKeyboardToggle();
    void updateAppTrackingIfNecessary();
    void updateTrayIcon();
    void updateTrayIconVisibility();
    void quitCleanly();
    void eventLoopStarted();
    void exportSettings();
    void importSettings();
    void applicationStateChanged(Qt::ApplicationState state);
    void startPressVisualization(int screenX, int screenY, int timeMS);
    void cancelPressVisualization();
    void displayFatalErrorAndQuit(const QString& error);
    void handleTerminatingUnixSignal(int number);
    void appMessageReceived(const QString& message);
    void loadProfileFromFile(const QString& filePath);
    void setInterfaceAll();
    void setInterfaceSingleTouchOnly();
    void setInterfaceAPIOnly();
    void updateAllTouchInputOutputInterfaces();
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void appActivationTimerCallback();
    void buildProfilesMenu();
    void profileMenuPicked();
    void toggleApplicationEnabled();

private:
    QMainWidget();

    bool runStartupChecks();
    void setupUnixSignalNotifier();
    void connectToVORN();
    void createTrayMenu();
    void initializeGestureActions();
    void deinitializeGestureActions();
    void updateGestureActionsForInterface();
    void updatePressVisualizationWindow();
    void startTUIOClient();
    void applyInkingRule();
    void uncheckInterfaceMenuItems();
    void setInterfaceMode(bool disableMultitouch, bool apiOnly, QAction* chosen);
    bool isAnyWindowOrDialogOpen() const;
    void closeSettingsWindow();
    void leave();

    QtFixedSystemTrayIcon* theTrayIcon = nullptr;
    std::unique_ptr<QMenu> theTrayMenu;
    QMenu* theProfilesMenu = nullptr;
    QMenu* theInterfaceMenu = nullptr;
    QAction* theInterfaceAction = nullptr;
    QAction* theInterfaceAllAction = nullptr;
    QAction* theInterfaceAPIOnlyAction = nullptr;
    QAction* theInterfaceSingleTouchOnlyAction = nullptr;
    QAction* theEnableAction = nullptr;
    QAction* theSettingsAction = nullptr;
    QAction* theLogAction = nullptr;
    QAction* theHistoryAction = nullptr;
    QAction* theLoadProfileFromFileAction = nullptr;
    QAction* theSaveProfileAction = nullptr;
    QAction* theLoadProfileAction = nullptr;
    QPointer<SettingsWindow> theSettingsWindow;
    QPointer<LogWindow> theLogWindow;
    std::unique_ptr<vornkit::ChangeHistoryWindow> theChangeHistoryWindow;
    QPointer<PressVisualizationWindow> thePressVisualizationWindow;
    bool theEventLoopRunning = false;
    bool theInkingActive = false;
    QVariantMap theTuioSettings;
    std::unique_ptr<TuioInput> theTuioInput;
    QTimer* theAppActivationTimer = nullptr;
    QElapsedTimer theUptimeTimer;
    bool theModalDialogOpen = false;
    std::unique_ptr<SignalPipe> theSignalPipe;
    bool theApplicationInitialized = false;
    QTimer theTrayIconTimer;
    std::atomic<bool> theUserSessionActive{true};
    std::atomic<bool> theTouchInputActive{false};
    std::atomic<bool> theSystemOutputActive{false};
    std::atomic<bool> theTouchOutputActive{false};
    std::atomic<bool> theTouchesActive{false};
    std::atomic<bool> theStylusActive{false};
    bool theGestureActionsInitialized = false;
    bool theDeinitialized = false;
    bool theNoDevicesWarned = false;
    qint64 theActivationGraceMs = kActivationGraceMs;
};

// The app's change-history window: the kit's, with this app's form and release notes.
std::unique_ptr<vornkit::ChangeHistoryWindow> makeChangeHistoryWindow();

// Shows the cursor again unless connected, not "API only" and "hide cursor during touches" is on.
void updateCursorHiding();

// A modal box with one "Quit" button, at least 400 pixels wide; returns when it is pressed.
void showQuitMessageBox(const QString& text, const QString& informativeText, QMessageBox::Icon icon);

} // namespace vorngestures
