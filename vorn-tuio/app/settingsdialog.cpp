#include "vorn-tuio/app/settingsdialog.h"

#include "ui_settingsdialog.h"

#include "vorn-tuio/driverdevices.h"
#include "appkit/driver/driverhelpers.h"
#include "vorn-tuio/touchrouting.h"
#include "vorn-tuio/tuiocore.h"
#include "vorn-tuio/tuioprefs.h"
#include "vorn-tuio/tuiosystem.h"
#include "vorn-tuio/accessibility/accessibilitytrust.h"

#include "appkit/kit/applicationchooser.h"
#include "appkit/kit/dialogrunner.h"
#include "appkit/workspace/workspacehelpers.h"
#include "platform/globalloginitemrequest.h"
#include "platform/loginitems.h"
#include "platform/desktopentries.h"
#include "platform/pathmapper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QFileDialog>
#include <QIntValidator>
#include <QLabel>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace vorntuio {

namespace {

constexpr int kMinimumPort = 1;
constexpr int kMaximumPort = 65535;
// Beyond about six devices the rows scroll.
constexpr int kMostRowsShown = 400;

// Text that is no number saves as 0, as the validator does not block OK.
int portOf(const QLineEdit* edit)
{
    return edit->text().toInt();
}

void setWarningPalette(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(128, 0, 0));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(128, 0, 0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(69, 69, 69));
    label->setPalette(palette);
}

int hintHeight(const QWidget* widget)
{
    return widget->minimumSizeHint().height();
}

struct DeviceTitle
{
    unsigned char handle;
    QString title;
};

// One row per device, as routing reads a target for every device: in name order, and where
// devices share a name, each told apart by its handle and where it is plugged in.
QList<DeviceTitle> deviceTitles()
{
    struct Device
    {
        unsigned char handle;
        QString name;
    };
    QList<Device> devices;
    QHash<QString, int> namesakes;
    for (unsigned char handle : getDeviceList()) {
        QString name;
        vornGetSetting(handle, "device_name", name);
        devices.append({handle, name});
        ++namesakes[name];
    }
    std::stable_sort(devices.begin(), devices.end(),
                     [](const Device& a, const Device& b) { return a.name < b.name; });
    QList<DeviceTitle> titles;
    for (const Device& device : devices) {
        QString title = device.name;
        if (namesakes.value(device.name) > 1) {
            QString location;
            vornGetSetting(device.handle, "location", location);
            title += location.isEmpty() ? QStringLiteral(" (device %1)").arg(device.handle)
                                        : QStringLiteral(" (device %1, %2)").arg(device.handle).arg(location);
        }
        titles.append({device.handle, title});
    }
    return titles;
}

} // namespace

QStringList applicationNamesOfPaths(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths) {
        QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.endsWith(QLatin1String(".app")))
            name.chop(4);
        names.append(name);
    }
    return names;
}

SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::SettingsDialog>())
    , theGesturesTimer(new QTimer(this))
{
    ui->setupUi(this);
    setWarningPalette(ui->mouseEmulationGesturesWarningLabel);

    loadLoginItems();
    ui->hideCursorCheckBox->setChecked(getPref(kTuioHideCursor, PrefTypeBool, 0).toBool());
    ui->hideCursorCheckBox->setEnabled(!hasPrefOverride(kTuioHideCursor));
    ui->iconCheckBox->setText(QStringLiteral("Show icon in the system tray"));

    gesturesRunning = isGesturesAppRunning();
    connect(theGesturesTimer, &QTimer::timeout, this, &SettingsDialog::checkGesturesRunning);
    theGesturesTimer->start(kGesturesCheckMs);

    if (getOSXMinorVersionNumber() < 14) {
        ui->enableAccessibilityButton->hide();
    } else {
        auto* accessibilityTimer = new QTimer(this);
        connect(accessibilityTimer, &QTimer::timeout, this, &SettingsDialog::updateUIGivenAccessibilityAvailability);
        accessibilityTimer->start(kAccessibilityCheckMs);
        updateUIGivenAccessibilityAvailability();
    }

    loadMouseEmulation();
    ui->appMinusButton->setEnabled(false);
    ui->mouseEmulationGroupBox->setEnabled(ui->mouseEmulationCheckBox->isChecked());

    appList = getPref(kTuioNoMouseApps, PrefTypeList, 0).toStringList();
    refillAppList();
    ui->appListWidget->setEnabled(!hasPrefOverride(kTuioNoMouseApps));
    ui->appPlusButton->setEnabled(!hasPrefOverride(kTuioNoMouseApps));

    ui->tuioHostLineEdit->setText(getPref(kTuioHost, PrefTypeString, 0).toString());
    ui->tuioHostLineEdit->setEnabled(!hasPrefOverride(kTuioHost));
    ui->tuioPortLineEdit->setText(QString::number(getPref(kTuioPort, PrefTypeInt, 0).toInt()));
    ui->tuioPortLineEdit->setEnabled(!hasPrefOverride(kTuioPort));
    ui->tuioPortLineEdit->setValidator(new QIntValidator(kMinimumPort, kMaximumPort, this));

    ui->divideXAxisCheckBox->setChecked(getPref(kTuioDivideX, PrefTypeBool, 0).toBool());
    ui->vornPacketRateCheckBox->setChecked(getPref(kTuioVornRate, PrefTypeBool, 0).toBool());
    ui->vornPacketRateCheckBox->setEnabled(!hasPrefOverride(kTuioVornRate));
    ui->displaysUseOwnHostsCheckBox->setChecked(getPref(kTuioOwnHosts, PrefTypeBool, 0).toBool());
    ui->iconCheckBox->setChecked(getPref(kTuioShowIcon, PrefTypeBool, 0).toBool());
    ui->iconCheckBox->setEnabled(!hasPrefOverride(kTuioShowIcon));

    createDeviceRows();
    fitHostAndPortBox();
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::setGesturesCheckInterval(int ms)
{
    theGesturesTimer->start(ms);
}

void SettingsDialog::loadLoginItems()
{
    if (isGlobalLoginItem()) {
        ui->runAtLoginCheckBox->setChecked(true);
        ui->runAtLoginCheckBox->setEnabled(false);
        ui->runAtLoginForAllUsersCheckBox->setChecked(true);
    } else if (isLoginItem()) {
        ui->runAtLoginCheckBox->setChecked(true);
        ui->runAtLoginForAllUsersCheckBox->setChecked(false);
    }
}

void SettingsDialog::loadMouseEmulation()
{
    showGesturesRunning(gesturesRunning);
}

void SettingsDialog::showGesturesRunning(bool running)
{
    if (running) {
        ui->mouseEmulationGesturesWarningLabel->show();
        ui->mouseEmulationCheckBox->setEnabled(false);
        ui->mouseEmulationCheckBox->setChecked(false);
        return;
    }
    ui->mouseEmulationGesturesWarningLabel->hide();
    ui->mouseEmulationCheckBox->setChecked(getPref(kTuioMouseEmulation, PrefTypeBool, 0).toBool());
    ui->mouseEmulationCheckBox->setEnabled(!hasPrefOverride(kTuioMouseEmulation));
}

void SettingsDialog::createDeviceRows()
{
    auto* grid = static_cast<QGridLayout*>(ui->tuioIndividualScrollAreaContents->layout());
    QWidget* contents = ui->tuioIndividualScrollAreaContents;
    QWidget* previous = ui->displaysUseOwnHostsCheckBox;
    int r = 0;
    for (const DeviceTitle& device : deviceTitles()) {
        const unsigned char handle = device.handle;
        auto* enabled = new QCheckBox(device.title, contents);
        enabled->setChecked(true);
        grid->addWidget(enabled, r, 0, 1, 4);
        auto* hostLabel = new QLabel(QStringLiteral("Host:"), contents);
        auto* host = new QLineEdit(contents);
        auto* portLabel = new QLabel(QStringLiteral("  Port:"), contents);
        auto* port = new QLineEdit(contents);
        port->setSizePolicy(QSizePolicy::Fixed, port->sizePolicy().verticalPolicy());
        port->setMaximumWidth(75);
        port->setValidator(new QIntValidator(kMinimumPort, kMaximumPort, this));
        host->setFocusPolicy(Qt::StrongFocus);
        port->setFocusPolicy(Qt::StrongFocus);
        grid->addWidget(hostLabel, r + 1, 0);
        grid->addWidget(host, r + 1, 1);
        grid->addWidget(portLabel, r + 1, 2);
        grid->addWidget(port, r + 1, 3);
        host->setText(getPref(kTuioHost, PrefTypeString, handle).toString());
        port->setText(QString::number(getPref(kTuioPort, PrefTypeInt, handle).toInt()));
        deviceRows.insert(handle, {enabled, host, port});

        setTabOrder(previous, enabled);
        setTabOrder(enabled, host);
        setTabOrder(host, port);
        previous = port;

        for (QWidget* widget : {static_cast<QWidget*>(hostLabel), static_cast<QWidget*>(host),
                                static_cast<QWidget*>(portLabel), static_cast<QWidget*>(port)})
            connect(enabled, &QCheckBox::toggled, widget, &QWidget::setEnabled);
        enabled->setChecked(getPref(kTuioServerEnabled, PrefTypeBool, handle).toBool());
        r += 2;
    }
    setTabOrderAfterRows(previous);
}

void SettingsDialog::setTabOrderAfterRows(QWidget* last)
{
    const QList<QWidget*> order{last,
                                ui->tuioHostLineEdit,
                                ui->tuioPortLineEdit,
                                ui->mouseEmulationCheckBox,
                                ui->appListWidget,
                                ui->appPlusButton,
                                ui->appMinusButton,
                                ui->runAtLoginCheckBox,
                                ui->runAtLoginForAllUsersCheckBox,
                                ui->divideXAxisCheckBox,
                                ui->vornPacketRateCheckBox,
                                ui->hideCursorCheckBox,
                                ui->iconCheckBox,
                                ui->uninstallButton,
                                ui->buttonBox,
                                ui->displaysUseOwnHostsCheckBox};
    for (int i = 1; i < order.size(); ++i) {
        if (order.at(i - 1) != order.at(i))
            setTabOrder(order.at(i - 1), order.at(i));
    }
}

void SettingsDialog::fitHostAndPortBox()
{
    QWidget* global = ui->tuioGlobalPage;
    QWidget* individual = ui->tuioIndividualPage;
    QGroupBox* box = ui->hostAndPortGroupBox;
    if (ui->displaysUseOwnHostsCheckBox->isChecked()) {
        global->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        ui->hostAndPortStackedWidget->setCurrentWidget(individual);
        individual->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        const int height = hintHeight(ui->tuioIndividualScrollAreaContents);
        ui->tuioIndividualScrollArea->setMaximumHeight(height);
        // The window's layout would otherwise squeeze the rows to the scroll area's small minimum.
        ui->tuioIndividualScrollArea->setMinimumHeight(qMin(height, kMostRowsShown));
        individual->setMaximumHeight(height);
        // The room the group box takes around its page: 8 pixels under the native style, its frame
        // and layout margins under others.
        const QMargins frame = box->contentsMargins();
        const QMargins inner = box->layout()->contentsMargins();
        box->setMaximumHeight(height + qMax(8, frame.top() + frame.bottom() + inner.top() + inner.bottom()));
    } else {
        individual->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        ui->tuioIndividualScrollArea->setMinimumHeight(0);
        ui->hostAndPortStackedWidget->setCurrentWidget(global);
        global->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        box->setMaximumHeight(hintHeight(global));
    }
    const QLayout* layout = ui->tuioServerSettingsWidget->layout();
    const QMargins margins = layout->contentsMargins();
    ui->tuioServerSettingsWidget->setMaximumHeight(box->maximumHeight() + hintHeight(ui->displaysUseOwnHostsCheckBox) +
                                                   margins.top() + margins.bottom() + layout->spacing());
    // Grow the window so that every device row shows.
    resize(width(), qMax(height(), sizeHint().height()));
}

void SettingsDialog::refillAppList()
{
    ui->appListWidget->clear();
    ui->appListWidget->addItems(appList);
    ui->appListWidget->sortItems(Qt::AscendingOrder);
}

void SettingsDialog::on_appListWidget_currentRowChanged(int currentRow)
{
    ui->appMinusButton->setEnabled(currentRow != -1);
}

void SettingsDialog::on_appPlusButton_clicked()
{
    // The front application is matched by its identity: its desktop-file id.
    vornkit::ApplicationChooser chooser(DesktopEntries::instance().applications(),
                                        QStringLiteral("Select one or more applications"), this);
    vornkit::DialogRunner& runner = vornkit::DialogRunner::instance();
    if (runner.exec(chooser) == QDialog::Accepted)
        appList += runner.selectedApplications(chooser);
    appList = QSet<QString>(appList.begin(), appList.end()).values();
    refillAppList();
}

void SettingsDialog::on_appMinusButton_clicked()
{
    for (const QListWidgetItem* item : ui->appListWidget->selectedItems())
        appList.removeAll(item->text());
    refillAppList();
}

void SettingsDialog::on_mouseEmulationCheckBox_stateChanged(int)
{
    ui->mouseEmulationGroupBox->setEnabled(ui->mouseEmulationCheckBox->isChecked());
}

void SettingsDialog::on_uninstallButton_clicked()
{
    QMessageBox box;
    box.setText(QStringLiteral("Are you sure you want to uninstall VORN TUIO?"));
    QPushButton* uninstall = box.addButton(QStringLiteral("Uninstall"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    vornkit::DialogRunner::instance().exec(box);
    if (box.clickedButton() != uninstall)
        return;
    setLoginItemEnabled(false);
    // Only the program's own bundle goes: a bare executable's folder (/usr/local/bin) is never
    // the app to remove.
    const QString executable = PathMapper::runningExecutable();
    const QString bundle = PathMapper::bundleOfExecutable(executable);
    if (bundle.isEmpty())
        qWarning().noquote() << "Not moving to the trash: the program" << executable << "is not inside its bundle";
    else
        moveApplicationBundleToTrash(bundle);
    close();
    QCoreApplication::quit();
}

void SettingsDialog::checkGesturesRunning()
{
    const bool running = isGesturesAppRunning();
    if (running == gesturesRunning)
        return;
    showGesturesRunning(running);
    gesturesRunning = running;
}

void SettingsDialog::updateUIGivenAccessibilityAvailability()
{
    if (getOSXMinorVersionNumber() < 14)
        return;
    const bool available = isAccessibilityEnabled();
    ui->hideCursorCheckBox->setText(available ? QStringLiteral("Hide mouse cursor during touches")
                                              : QStringLiteral("Hide mouse cursor during touches (Requires Accessibility)"));
    ui->hideCursorCheckBox->setEnabled(available);
    ui->enableAccessibilityButton->setVisible(!available);
}

void SettingsDialog::on_displaysUseOwnHostsCheckBox_stateChanged(int)
{
    fitHostAndPortBox();
}

void SettingsDialog::on_runAtLoginForAllUsersCheckBox_clicked(bool checked)
{
    ui->runAtLoginCheckBox->setChecked(checked);
    ui->runAtLoginCheckBox->setEnabled(!checked);
}

void SettingsDialog::on_enableAccessibilityButton_clicked()
{
    requestAccessibilityPermission();
}

void SettingsDialog::accept()
{
    if (!hasPrefOverride(kTuioHost))
        setPref(kTuioHost, ui->tuioHostLineEdit->text(), PrefTypeString, 0);
    if (!hasPrefOverride(kTuioPort))
        setPref(kTuioPort, portOf(ui->tuioPortLineEdit), PrefTypeInt, 0);
    if (!hasPrefOverride(kTuioMouseEmulation))
        setPref(kTuioMouseEmulation, ui->mouseEmulationCheckBox->isChecked(), PrefTypeBool, 0);
    if (!hasPrefOverride(kTuioNoMouseApps))
        setPref(kTuioNoMouseApps, appList, PrefTypeList, 0);
    if (!hasPrefOverride(kTuioHideCursor))
        setPref(kTuioHideCursor, ui->hideCursorCheckBox->isChecked(), PrefTypeBool, 0);
    saveLoginItems();
    if (!hasPrefOverride(kTuioVornRate))
        setPref(kTuioVornRate, ui->vornPacketRateCheckBox->isChecked(), PrefTypeBool, 0);
    if (!hasPrefOverride(kTuioShowIcon))
        setPref(kTuioShowIcon, ui->iconCheckBox->isChecked(), PrefTypeBool, 0);
    setPref(kTuioOwnHosts, ui->displaysUseOwnHostsCheckBox->isChecked(), PrefTypeBool, 0);
    for (auto it = deviceRows.constBegin(); it != deviceRows.constEnd(); ++it) {
        setPref(kTuioServerEnabled, it->enabled->isChecked(), PrefTypeBool, it.key());
        setPref(kTuioHost, it->host->text(), PrefTypeString, it.key());
        setPref(kTuioPort, portOf(it->port), PrefTypeInt, it.key());
    }
    setPref(kTuioDivideX, ui->divideXAxisCheckBox->isChecked(), PrefTypeBool, 0);
    if (TuioCore* core = TuioCore::instance())
        core->routing().loadSettings();
    deviceRows.clear();
    if (isWaitingForRights()) {
        setEnabled(false);
        return;
    }
    QDialog::accept();
}

void SettingsDialog::reject()
{
    if (!isWaitingForRights())
        QDialog::reject();
}

bool SettingsDialog::isWaitingForRights() const
{
    return theGlobalLoginItem && theGlobalLoginItem->isRunning();
}

// The global item changes first; only once it is there does the user's own go, so a refused or
// cancelled password prompt leaves the program starting at login as before.
void SettingsDialog::saveLoginItems()
{
    const bool forAllUsers = ui->runAtLoginForAllUsersCheckBox->isChecked();
    if (!forAllUsers)
        setLoginItemEnabled(ui->runAtLoginCheckBox->isChecked());
    if (!theGlobalLoginItem)
        theGlobalLoginItem = std::make_unique<GlobalLoginItemRequest>();
    theGlobalLoginItem->start(forAllUsers, [this, forAllUsers](bool succeeded, const QString& reason) {
        globalLoginItemChanged(forAllUsers, succeeded, reason);
    });
}

void SettingsDialog::globalLoginItemChanged(bool enable, bool succeeded, const QString& reason)
{
    if (succeeded && enable)
        setLoginItemEnabled(false);
    if (!succeeded) {
        QString text = enable ? QStringLiteral("VORN TUIO cannot start at login for all users: %1.")
                              : QStringLiteral("VORN TUIO still starts at login for all users: %1.");
        text = text.arg(reason);
        if (enable && isLoginItem())
            text += QStringLiteral("\n\nIt still starts at login for you.");
        QMessageBox box(QMessageBox::Warning, QStringLiteral("VORN TUIO"), text, QMessageBox::Ok, this);
        vornkit::DialogRunner::instance().exec(box);
    }
    // The dialog waited only when OK had been pressed.
    if (!isEnabled()) {
        setEnabled(true);
        QDialog::accept();
    }
}

} // namespace vorntuio
