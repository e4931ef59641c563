#pragma once

// The framework's main window for programs with a user interface: a left-hand navigation pane
// and a right-hand page area (evknavigation.h), a menu bar and a status bar, a login screen in
// which only the login dialog is left to see, a record of its position that survives restarts,
// and the standard commands. A program may derive its own window and override the hooks.
//
// Position: moves and resizes are recorded every 5 seconds as "recent/mainwindow/x", "y",
// "width", "height" and "maximised" in the program's per-user settings (EVKSettings).

#include "evk/client/evkmainobject.h"

#include "evk/client/ui_evkmainwindow.h"

#include <QMainWindow>
#include <QString>
#include <QThread>

#include <vector>

class QNetworkAccessManager;

class EVKMainWindow : public QMainWindow, public Ui::EVKMainWindow
{
    Q_OBJECT
public:
    explicit EVKMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~EVKMainWindow() override;

    // Builds the navigation and takes the login decision (EVKMainObjectInit).
    virtual void init();
    // What the destructor does for a session's main object: client comms, the Alt-key monitor,
    // the request session.
    virtual void destroy();
    virtual void EnableAdmin(bool admin);
    virtual void ShowCorrectScreen();
    // The central splitter, which holds both panes.
    virtual QWidget* GetRHSPane();
    virtual QWidget* GetRHSWidget();
    virtual void SetRHSDirty(bool dirty);
    virtual bool IsRHSDirty();
    // Enables or disables every descendant widget of the object, labels always enabled.
    virtual void SetRHSWritable(QObject* object, bool writable);
    virtual void PostNavigationData(const std::vector<QString>& args);
    // Not available in the base window: logged.
    virtual void ShowWidgetInRightPane(QWidget* widget, const std::vector<QString>& args);
    // Back is enabled unless the position is 0, forward when a later entry exists.
    virtual void SetNavigationOptions();
    // Records a visit without loading it; returns its position.
    virtual int AddNavigationOption(const std::vector<QString>& args, bool replace);
    // Mode 1 new page, 2 replace the page, 3 drop the last entry, -1 update the current entry,
    // anything else revisit; then loads the page that "page" names.
    virtual void MakeRHSLoadRequest(const std::vector<QString>& args, int mode);
    // Hides the panes, the menu bar and the status bar.
    virtual void ShowLoginScreen();
    virtual void SetUpMenu();
    virtual void RecordPosition();

    // The left-hand tool box from the registered options; once, from init.
    void CreateEVKMenus();
    bool IsUserAuthorised(int right);
    // Not available in the base window: logged.
    void SetWidgetReadOnly(QWidget* widget, bool readOnly);
    void SetColourScheme(QWidget* widget);
    bool AnyUnsavedChanges();
    QNetworkAccessManager* GetNetworkAccessManager();
    // Aborts the default target's running command and quits the application.
    static void DoExit(QWidget* widget);

    const std::vector<std::vector<QString>>& History() const { return theHistory; }
    const QString& NextSelectionId() const { return theNextSelectionId; }
    void SetNextSelectionId(const QString& id) { theNextSelectionId = id; }

    // Whether the current page has unsaved changes (every main window of the process).
    static bool theRHSDirty;
    // The current history entry (every main window of the process); -1 once the last is dropped.
    static int theNavigationPos;
    // A framework main window moved or resized since the last record.
    static bool posChangePending;

public slots:
    virtual void OnExit();
    virtual void OnBack();
    virtual void OnForward();
    virtual void OnSelChangedItems();
    virtual void OnHelpAbout();
    virtual void OnChangePassword();
    virtual void OnConsole();
    virtual void OnAbort();
    virtual void OnCopy();
    // The page bound to the key, with an empty argument vector; the history is not touched.
    virtual void LoadRHS(QString key);
    virtual void On5SecondTimer();
    // Connected by SetupLineEdit: re-polishes the edit when its acceptability changed.
    virtual void OnManageLineEdit();
    // Shows the panes, the menu bar and the status bar, then loads the first page.
    virtual void HideLoginScreen();
    virtual void languageChange();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Asks before a dirty page is left; false when the user keeps it.
    bool ConfirmLeavingPage();

    QWidget* theRHSWidget;
    QNetworkAccessManager* theNetworkAccessManager;
    std::vector<std::vector<QString>> theHistory;
    QString theNextSelectionId;
};

// The network access manager of the widget's framework main window, or null.
QNetworkAccessManager* EVKGetNetworkAccessManager(QWidget* widget);
