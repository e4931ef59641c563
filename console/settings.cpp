/*
 * Ties the form's controls to driver settings of the device chosen in the device list. A user's
 * change runs a slot that calls store(), which writes under the handle device() reads from that
 * list, so the list's current entry is the only record of the selection. Loading runs the other
 * way: OnSelChangedDevice reads the values into the controls with their signals blocked.
 * SetupDeviceList rebuilds the list silently, so whoever calls it must load the values afterwards,
 * as the constructor and selectDevice do.
 */
#include "console/settings.h"

#include "console/agentlauncher.h"
#include "console/agentsettings.h"
#include "console/rename.h"
#include "console/supported.h"

#include "ui_settings.h"

#include "platform/pathmapper.h"
#include "platform/workspace.h"
#include "vornapiinternal.h"

#include <QIcon>
#include <QSignalBlocker>
#include <QUrl>

#include <algorithm>

const char* const Settings::kManual = "/usr/share/doc/vorn/README.md";

namespace {
const QString kSerial = QStringLiteral("serial");
const int kDefaultMargin = 10;
const int kSettingsPage = 0;
const int kNoDevicesPage = 1;

// The first controller type whose devices are serial ones; 0 when there is none.
int serialController()
{
    // Controller ids start at 1, which leaves 0 free to mean that none matched.
    const int count = AgentSettings::integer(0, "number_of_controllers");
    for (int id = 1; id <= count; ++id) {
        if (AgentSettings::controllerText(id, "port_type") == kSerial)
            return id;
    }
    return 0;
}

QString deviceEntry(unsigned char handle)
{
    // The handle is promoted to int and so printed as a number: handle 7 with the name Left gives
    // "7 - Left".
    return QString::number(handle) + QStringLiteral(" - ") + AgentSettings::text(handle, QStringLiteral("device_name"));
}
}

Settings::Settings(QWidget* parent)
    : CBDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , theForm(new Ui::Settings)
{
    theForm->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/daemon.png")));
    theForm->theTouchInterface->addItem(QStringLiteral("Touch"), 0);
    theForm->theTouchInterface->setEnabled(false);
    // Each entry's data equals its index, and both equal the stored click_mode: OnSelChangedDevice
    // sets the index from the value, OnSelChangedClickMode stores the data. A further mode has to
    // keep this order and widen the range check there.
    theForm->theClickMode->addItem(tr("Click & drag"), 0);
    theForm->theClickMode->addItem(tr("Move then click"), 1);
    theForm->theClickMode->addItem(tr("Point & click"), 2);
    theForm->theClickMode->addItem(tr("No click"), 3);
    connectControls();

    // Until the end of construction the device and monitor lists store nothing.
    const QSignalBlocker deviceSignals(theForm->theDevice);
    // The functions called below block these lists again. A QSignalBlocker restores the state it
    // found, so the inner ones do not unblock them early.
    const QSignalBlocker monitorSignals(theForm->theMonitor);
    theForm->theAddSerial->setVisible(serialController() != 0);
    fillMonitors();
    theForm->thePortLabel->hide();
    theForm->thePort->hide();
    SetupDeviceList();
    // Called directly because the blocked list does not announce its first entry.
    OnSelChangedDevice();
}

Settings::~Settings() = default;

void Settings::connectControls()
{
    Ui::Settings& form = *theForm;
    // Adapts the index signal to slots that take the entry's text, read when the signal fires. Of
    // these slots only OnSelChangedPoints uses it.
    const auto onIndex = [this](QComboBox* list, void (Settings::*slot)(const QString&)) {
        connect(list, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, list, slot] { (this->*slot)(list->currentText()); });
    };
    onIndex(form.theTouchInterface, &Settings::OnSelChangedTouchMode);
    connect(form.theDevice, qOverload<int>(&QComboBox::currentIndexChanged), this, &Settings::OnSelChangedDevice);
    onIndex(form.theClickMode, &Settings::OnSelChangedClickMode);
    onIndex(form.thePoints, &Settings::OnSelChangedPoints);
    connect(form.theMargin, &QSpinBox::textChanged, this, &Settings::OnChangedMargin);
    onIndex(form.theMonitor, &Settings::OnSelChangedMonitor);
    connect(form.theCalibrate, &QPushButton::clicked, this, &Settings::OnCalibrate);
    connect(form.theConfigure, &QPushButton::clicked, this, &Settings::OnConfigure);
    connect(form.theManual, &QPushButton::clicked, this, &Settings::OnManual);
    connect(form.theAddSerial, &QPushButton::clicked, this, &Settings::OnAddSerial);
    // textEdited reports typing but not setText(), so loading a device's port does not store it.
    // Every edit is stored at once, a half-typed port too.
    connect(form.thePort, &QLineEdit::textEdited, this, &Settings::OnChangedPort);
    connect(form.theTest, &QPushButton::clicked, this, &Settings::OnTest);
    connect(form.theEditDeviceName, &QToolButton::clicked, this, &Settings::OnEditDeviceName);
    connect(form.theBtnSupported, &QPushButton::clicked, this, &Settings::OnSupported);
}

void Settings::fillMonitors()
{
    const int count = AgentSettings::integer(0, "monitorsetupcount");
    for (int monitor = 1; monitor <= count; ++monitor) {
        // Added in number order, so monitor 2 sits at index 1 with 2 as its data.
        // OnSelChangedDevice relies on that offset of one.
        const QString name = AgentSettings::text(0, QStringLiteral("monitorsetupname-%1").arg(monitor));
        theForm->theMonitor->addItem(QString::number(monitor) + QStringLiteral(" - ") + name, monitor);
    }
}

unsigned char Settings::device() const
{
    // Without a current entry currentData() is an invalid QVariant, whose toInt() is 0, the handle
    // store() refuses.
    return static_cast<unsigned char>(theForm->theDevice->currentData().toInt());
}

void Settings::SetupDeviceList()
{
    Ui::Settings& form = *theForm;
    {
        // clear() and the first addItem() can both change the current index; unblocked, they would
        // run OnSelChangedDevice on a half-built list.
        const QSignalBlocker blocker(form.theDevice);
        form.theDevice->clear();
        for (const unsigned char handle : AgentSettings::devices())
            form.theDevice->addItem(deviceEntry(handle), handle);
    }
    // A device added from the page for no devices can be calibrated and tested at once.
    const bool devices = form.theDevice->count() > 0;
    form.theCalibrate->setEnabled(devices);
    form.theConfigure->setEnabled(devices);
    form.theTest->setEnabled(devices);
    if (devices) {
        form.stackedWidget->setCurrentIndex(kSettingsPage);
        return;
    }
    form.stackedWidget->setCurrentIndex(kNoDevicesPage);
    // fillSupportedList only appends, and this page may be filled more than once.
    form.theSupported->clear();
    fillSupportedList(*form.theSupported);
}

void Settings::OnSelChangedDevice()
{
    Ui::Settings& form = *theForm;
    // Unblocked, the setters below would store what they show, defaults included: merely selecting
    // a device without a margin could write 10 to it.
    const QSignalBlocker clickSignals(form.theClickMode);
    const QSignalBlocker monitorSignals(form.theMonitor);
    const QSignalBlocker pointsSignals(form.thePoints);
    const QSignalBlocker marginSignals(form.theMargin);
    const QSignalBlocker portSignals(form.thePort);
    const unsigned char handle = device();

    const int clickMode = AgentSettings::integer(handle, "click_mode");
    // A click_mode of 2 selects entry 2; 0, a negative value or 4 shows the first entry, while the
    // driver keeps its own value.
    form.theClickMode->setCurrentIndex(clickMode >= 1 && clickMode <= 3 ? clickMode : 0);

    const int monitor = AgentSettings::integer(handle, "monitor_number");
    // Monitor numbers start at 1 and indexes at 0: of four monitors, 3 selects index 2, while 0 or
    // 5 gives -1 and leaves none selected.
    form.theMonitor->setCurrentIndex(monitor >= 1 && monitor <= form.theMonitor->count() ? monitor - 1 : -1);

    // An empty value is shown as 4 points; that default reaches the driver only if the user
    // changes the control.
    QString points = AgentSettings::text(handle, QStringLiteral("calibration_points.next"));
    if (points.isEmpty())
        points = QStringLiteral("4");
    const int pointsEntry = form.thePoints->findText(points);
    if (pointsEntry >= 0)
        form.thePoints->setCurrentIndex(pointsEntry);

    // An empty margin shows the default, and text that is no number reads as 0. The result is then
    // held to the spin box's range, so a larger stored margin appears as the maximum.
    const QString margin = AgentSettings::text(handle, QStringLiteral("calibration_margin.next"));
    form.theMargin->setValue(std::clamp(margin.isEmpty() ? kDefaultMargin : margin.toInt(), form.theMargin->minimum(),
                                        form.theMargin->maximum()));

    // The port is read for serial devices only; for others the field is hidden and its old text
    // does not matter.
    const bool serial = AgentSettings::text(handle, QStringLiteral("port_type")) == kSerial;
    form.thePortLabel->setVisible(serial);
    form.thePort->setVisible(serial);
    if (serial)
        form.thePort->setText(AgentSettings::text(handle, QStringLiteral("rs232.port")));
}

void Settings::store(const QString& name, const QString& value)
{
    // Handle 0 addresses the global settings, as in fillMonitors, so a change made with no device
    // selected must stop here.
    const unsigned char handle = device();
    if (handle != 0)
        AgentSettings::setText(handle, name, value);
}

void Settings::OnSelChangedTouchMode(const QString&)
{
}

void Settings::OnSelChangedClickMode(const QString&)
{
    // The entry's data is stored because its text is translated.
    store(QStringLiteral("click_mode"), QString::number(theForm->theClickMode->currentData().toInt()));
}

void Settings::OnSelChangedPoints(const QString& text)
{
    // Here the entry's text is itself the stored value, and OnSelChangedDevice finds the entry
    // again by it.
    store(QStringLiteral("calibration_points.next"), text);
}

void Settings::OnChangedMargin(const QString&)
{
    // value() is the plain number, whereas the signal's text would include any prefix or suffix of
    // the spin box.
    store(QStringLiteral("calibration_margin.next"), QString::number(theForm->theMargin->value()));
}

void Settings::OnSelChangedMonitor(const QString&)
{
    store(QStringLiteral("monitor_number"), QString::number(theForm->theMonitor->currentData().toInt()));
}

void Settings::OnChangedPort()
{
    store(QStringLiteral("rs232.port"), theForm->thePort->text());
}

void Settings::OnCalibrate()
{
    // Handle 5 gives "device=5", without the leading dashes of OnTest's argument.
    AgentLauncher::startTool(AgentLauncher::kCalibrate, {QStringLiteral("device=%1").arg(device())});
}

void Settings::OnConfigure()
{
    // The same tool as in OnCalibrate, started without naming a device.
    AgentLauncher::startTool(AgentLauncher::kCalibrate);
}

void Settings::OnTest()
{
    AgentLauncher::startTool(AgentLauncher::kTest, {QStringLiteral("--device=%1").arg(device())});
}

void Settings::OnManual()
{
    Workspace::instance().openUrl(QUrl::fromLocalFile(PathMapper::map(QString::fromLatin1(kManual))));
}

void Settings::selectDevice(unsigned char handle)
{
    // A handle not in the list, such as the 0 of a failed add, keeps the entry SetupDeviceList
    // left current. The values are loaded in either case, since the rebuild changed the selection
    // silently.
    const int entry = theForm->theDevice->findData(handle);
    if (entry >= 0) {
        const QSignalBlocker blocker(theForm->theDevice);
        theForm->theDevice->setCurrentIndex(entry);
    }
    OnSelChangedDevice();
}

void Settings::OnAddSerial()
{
    // Looked up again at the click, as the button's visibility was settled at construction.
    const int controller = serialController();
    if (controller == 0)
        return;
    unsigned char handle = 0;
    // The handle is used only when the call reports success; the list is rebuilt either way.
    const bool added = HXApiAddDevice(controller, "", &handle) != 0;
    SetupDeviceList();
    selectDevice(added ? handle : 0);
}

void Settings::OnEditDeviceName()
{
    // Taken before the rebuild: SetupDeviceList makes the first entry current, after which
    // device() could name another device.
    const unsigned char handle = device();
    Rename rename(this);
    rename.SetName(AgentSettings::text(handle, QStringLiteral("device_name")));
    if (rename.exec() != QDialog::Accepted)
        return;
    // Stored as typed: the text reaches the driver as UTF-8.
    AgentSettings::setText(handle, QStringLiteral("device_name"), rename.GetName());
    // The entries contain the device name, so the list has to be built again to show the new one.
    SetupDeviceList();
    selectDevice(handle);
}

void Settings::OnSupported()
{
    // Owned by this dialog: a closed one is only hidden and goes with it.
    Supported* supported = new Supported(this);
    supported->setModal(true);
    // show() returns at once, so this dialog cannot be a local variable like the one in
    // OnEditDeviceName, where exec() waits.
    supported->show();
}
