#pragma once

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <memory>

class GlobalLoginItemRequest;
class QCheckBox;
class QLineEdit;
class QTimer;

namespace Ui {
class SettingsDialog;
}

namespace vorntuio {

// The TUIO app's settings window, opened by the main widget while the driver is connected. It
// shows the app's settings (command-line overrides shown and locked), the login items, the
// applications that switch mouse emulation off, one TUIO target per device, the accessibility
// permission that hiding the cursor needs, and the app's removal. OK writes the settings back in
// a fixed order and makes the output reread them; Cancel writes nothing. Where the login item for
// all users needs an administrator's password, the dialog stays open, disabled, until that was
// answered, and says so when the change could not be made.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent = nullptr);
    ~SettingsDialog() override;

    static constexpr int kGesturesCheckMs = 2000;
    static constexpr int kAccessibilityCheckMs = 1000;
    // Tests shorten the gestures-app watch.
    void setGesturesCheckInterval(int ms);

    // Whether OK waits for the answer to the request for administrator rights.
    bool isWaitingForRights() const;

public slots:
    void accept() override;
    // Ignored while waiting for the rights: the answer decides what happens to the login items.
    void reject() override;

private slots:
    void on_appListWidget_currentRowChanged(int currentRow);
    void on_appPlusButton_clicked();
    void on_appMinusButton_clicked();
    void on_mouseEmulationCheckBox_stateChanged(int);
    void on_uninstallButton_clicked();
    void checkGesturesRunning();
    void updateUIGivenAccessibilityAvailability();
    void on_displaysUseOwnHostsCheckBox_stateChanged(int);
    void on_runAtLoginForAllUsersCheckBox_clicked(bool checked);
    void on_enableAccessibilityButton_clicked();

private:
    struct DeviceRow
    {
        QCheckBox* enabled;
        QLineEdit* host;
        QLineEdit* port;
    };

    void loadLoginItems();
    void saveLoginItems();
    void globalLoginItemChanged(bool enable, bool succeeded, const QString& reason);
    void loadMouseEmulation();
    void createDeviceRows();
    void setTabOrderAfterRows(QWidget* last);
    void fitHostAndPortBox();
    void refillAppList();
    void showGesturesRunning(bool running);

    std::unique_ptr<Ui::SettingsDialog> ui;
    QStringList appList;
    QMap<unsigned char, DeviceRow> deviceRows;
    bool gesturesRunning = false;
    QTimer* theGesturesTimer;
    std::unique_ptr<GlobalLoginItemRequest> theGlobalLoginItem;
};

// The application names the picker's paths stand for: each path's last part, without a trailing
// ".app".
QStringList applicationNamesOfPaths(const QStringList& paths);

} // namespace vorntuio
