#include "console/toolbars.h"

#include "console/agentlauncher.h"
#include "console/agentsettings.h"
#include "console/rename.h"

#include "ui_toolbars.h"

#include "vornapi.h"

#include <QIcon>
#include <QMap>
#include <QPair>
#include <QSignalBlocker>

#include <array>

namespace {
const char* const kSettingProperty = "vorn_setting";
const QString kCount = QStringLiteral("toolbars.count");

const QString kTouchedStyle = QStringLiteral("border: 2px solid rgb(0,46,91);border-radius: 1px;padding: 2px;"
                                             "background-color: khaki;color: rgb(0, 0, 0);");
const QString kUntouchedStyle = QStringLiteral("border: 2px solid rgb(0,46,91);border-radius: 1px;padding: 2px;"
                                               "background-color: rgb(0,46,91);color: rgb(255, 255, 255);");

// The fields of a toolbar, as Add gives them and Delete moves them (the name comes first and
// is text, the rest integers).
struct Field
{
    const char* name;
    int added;
};
const std::array<Field, 8> kFields{{{"x", 0},
                                    {"y", 0},
                                    {"w", 16383},
                                    {"h", 16383},
                                    {"columns", 1},
                                    {"rows", 1},
                                    {"off_screen", 0},
                                    {"enabled", 1}}};

QString key(int toolbar, const char* field)
{
    return QStringLiteral("toolbar.%1.%2").arg(toolbar).arg(QLatin1String(field));
}

int readInteger(unsigned char device, int toolbar, const char* field)
{
    return AgentSettings::integer(device, key(toolbar, field).toLatin1().constData());
}

void writeInteger(unsigned char device, int toolbar, const char* field, int value)
{
    AgentSettings::setInteger(device, key(toolbar, field).toLatin1().constData(), value);
}

QString readName(unsigned char device, int toolbar)
{
    return AgentSettings::text(device, key(toolbar, "name"));
}

// The contacts holding a toolbar, by (device, contact number): the toolbar and the cell text
// "column.row". It lives as long as the process.
using Contact = QPair<int, int>;
struct Touch
{
    int toolbar;
    QString cell;
};
QMap<Contact, Touch>& touching()
{
    static QMap<Contact, Touch> theTouching;
    return theTouching;
}
}

Toolbars::Toolbars(QWidget* parent)
    : CBDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , updateTimer(this)
    , ui(new Ui::Toolbars)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/daemon.png")));
    ui->stackedWidget->setCurrentWidget(ui->page);
    connectControls();
    ui->tabWidget->setCurrentIndex(0);

    const QSignalBlocker deviceSignals(ui->theCBDevice);
    fillDevices();
    if (ui->theCBDevice->count() == 0)
        ui->theHBAdd->setEnabled(false);
    updateTimer.setObjectName(QStringLiteral("updateTimer"));
    updateTimer.setSingleShot(true);
    updateTimer.setInterval(kUpdateMs);
    // Toolbar and configuration records in one registration that takes the place of the base's:
    // the driver keeps one mask per callback and context, and a second row of the pair here would
    // hand each configuration record over twice.
    const unsigned long context = reinterpret_cast<unsigned long>(this);
    HXApiUnregisterEventContext(context);
    HXApiRegisterEvent(0, context, _EventTypeToolbar | _EventTypeConfiguration, &CBDialog::_VORNCallback);
    OnSelChangedDevice();
}

Toolbars::~Toolbars()
{
    writePendingEdits();
}

void Toolbars::connectControls()
{
    connect(ui->theCBDevice, qOverload<int>(&QComboBox::currentIndexChanged), this, &Toolbars::OnSelChangedDevice);
    connect(ui->theTWToolbars, &QTreeWidget::itemSelectionChanged, this, &Toolbars::OnSelChangedToolbars);
    connect(ui->theHBAdd, &QToolButton::clicked, this, &Toolbars::OnAdd);
    connect(ui->theHBDelete, &QToolButton::clicked, this, &Toolbars::OnDelete);
    for (QSpinBox* box : {ui->theSBX, ui->theSBY, ui->theSBWidth, ui->theSBHeight, ui->theSBColumns, ui->theSBRows})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &Toolbars::OnSpinbox);
    connect(ui->theOffScreen, &QRadioButton::toggled, this, &Toolbars::OnOffScreen);
    connect(ui->theOnScreen, &QRadioButton::toggled, this, &Toolbars::OnOffScreen);
    connect(&updateTimer, &QTimer::timeout, this, &Toolbars::OnUpdateTimer);
    connect(ui->theCalibrate, &QPushButton::clicked, this, &Toolbars::OnCalibrate);
    connect(ui->theEnabled, &QCheckBox::toggled, this, &Toolbars::OnEnabled);
}

void Toolbars::fillDevices()
{
    ui->theCBDevice->clear();
    for (const unsigned char handle : AgentSettings::devices()) {
        const QString name = AgentSettings::text(handle, QStringLiteral("device_name"));
        ui->theCBDevice->addItem(QString::number(handle) + QStringLiteral(" - ") + name, handle);
    }
}

unsigned char Toolbars::device() const
{
    return static_cast<unsigned char>(ui->theCBDevice->currentData().toInt());
}

int Toolbars::toolbar() const
{
    // The first selected item in list order.
    QTreeWidget& list = *ui->theTWToolbars;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        if (list.topLevelItem(i)->isSelected())
            return list.topLevelItem(i)->data(0, Qt::UserRole).toInt();
    }
    return -1;
}

void Toolbars::OnSelChangedDevice()
{
    BuildToolbarList(QString());
}

void Toolbars::BuildToolbarList(const QString& select)
{
    QTreeWidget& list = *ui->theTWToolbars;
    const int count = AgentSettings::integer(device(), kCount.toLatin1().constData());
    {
        const QSignalBlocker blocker(&list);
        list.clear();
        for (int n = 0; n < count; ++n) {
            const QString name = readName(device(), n);
            QTreeWidgetItem* item = new QTreeWidgetItem(&list);
            item->setText(0, QString::number(n) + QStringLiteral(" - ") + name);
            item->setData(0, Qt::UserRole, n);
            if (name == select || (n == 0 && select.isEmpty()))
                item->setSelected(true);
        }
        // The texts compare as text: toolbar 10 comes before toolbar 2.
        list.setSortingEnabled(true);
        list.sortItems(0, Qt::AscendingOrder);
    }
    OnSelChangedToolbars();
}

void Toolbars::OnSelChangedToolbars()
{
    const int n = toolbar();
    const bool selected = n >= 0;
    ui->theCalibrate->setEnabled(selected);
    ui->theHBDelete->setEnabled(selected);
    if (!selected) {
        ui->stackedWidget->setCurrentWidget(ui->page_2);
        return;
    }
    ui->stackedWidget->setCurrentWidget(ui->page);
    ui->theToolbarLayout->Setup(device(), n);

    const unsigned char handle = device();
    const int x = readInteger(handle, n, "x");
    const int y = readInteger(handle, n, "y");
    const int w = readInteger(handle, n, "w");
    const int h = readInteger(handle, n, "h");
    const int columns = readInteger(handle, n, "columns");
    const int rows = readInteger(handle, n, "rows");
    const int offScreen = readInteger(handle, n, "off_screen");
    const int enabled = readInteger(handle, n, "enabled");

    // Loading a toolbar writes nothing.
    const QSignalBlocker b1(ui->theOffScreen), b2(ui->theOnScreen), b3(ui->theSBX), b4(ui->theSBY),
        b5(ui->theSBWidth), b6(ui->theSBHeight), b7(ui->theSBColumns), b8(ui->theSBRows), b9(ui->theEnabled);
    ui->theOffScreen->setChecked(offScreen != 0);
    ui->theOnScreen->setChecked(offScreen == 0);
    ui->theSBX->setValue(x);
    ui->theSBY->setValue(y);
    ui->theSBWidth->setValue(w);
    ui->theSBHeight->setValue(h);
    ui->theSBColumns->setValue(columns);
    ui->theSBRows->setValue(rows);
    ui->theEnabled->setChecked(enabled != 0);
    DrawToolbar();
}

void Toolbars::DrawToolbar()
{
    const int n = toolbar();
    if (n < 0)
        return;
    ui->theSBColumns->setProperty(kSettingProperty, QStringLiteral("toolbar.%1.columns"));
    ui->theSBRows->setProperty(kSettingProperty, QStringLiteral("toolbar.%1.rows"));
    ui->theSBX->setProperty(kSettingProperty, QStringLiteral("toolbar.%1.x"));
    ui->theSBY->setProperty(kSettingProperty, QStringLiteral("toolbar.%1.y"));
    ui->theSBWidth->setProperty(kSettingProperty, QStringLiteral("toolbar.%1.w"));
    ui->theSBHeight->setProperty(kSettingProperty, QStringLiteral("toolbar.%1.h"));

    const unsigned char handle = device();
    ui->theToolbarNameOffScreen->setText(readName(handle, n));
    const qint64 x = readInteger(handle, n, "x");
    const qint64 y = readInteger(handle, n, "y");
    const qint64 w = readInteger(handle, n, "w");
    const qint64 h = readInteger(handle, n, "h");
    const bool offScreen = readInteger(handle, n, "off_screen") != 0;

    ui->theToolbarPositionOffScreen->setVisible(offScreen);
    ui->theToolbarPosition->setVisible(!offScreen);
    for (QSpinBox* box : {ui->theSBX, ui->theSBY, ui->theSBWidth, ui->theSBHeight})
        box->setEnabled(!offScreen);

    const qint64 width = ui->theMonitor->width();
    const qint64 height = ui->theMonitor->height();
    const auto scaled = [](qint64 value, qint64 size) { return int(double(value * size) / 65535.0); };
    ui->theToolbarPosition->setGeometry(scaled(x, width), scaled(y, height), scaled(w, width), scaled(h, height));
}

void Toolbars::OnSpinbox()
{
    QSpinBox* box = qobject_cast<QSpinBox*>(sender());
    if (box && !changedSpinBoxes.contains(box))
        changedSpinBoxes.append(box);
    updateTimer.start();
}

void Toolbars::OnUpdateTimer()
{
    const int n = toolbar();
    if (n < 0)
        return;
    for (QSpinBox* box : qAsConst(changedSpinBoxes)) {
        const QString name = box->property(kSettingProperty).toString().arg(n);
        AgentSettings::setInteger(device(), name.toLatin1().constData(), box->value());
    }
    changedSpinBoxes.clear();
    DrawToolbar();
    ui->theToolbarLayout->repaint();
}

void Toolbars::writePendingEdits()
{
    if (changedSpinBoxes.isEmpty())
        return;
    updateTimer.stop();
    OnUpdateTimer();
}

void Toolbars::done(int result)
{
    writePendingEdits();
    CBDialog::done(result);
}

void Toolbars::OnEnabled(bool checked)
{
    const int n = toolbar();
    if (n >= 0)
        writeInteger(device(), n, "enabled", checked ? 1 : 0);
}

void Toolbars::OnOffScreen(bool checked)
{
    // The two buttons exclude each other: the one switched off by the same click adds nothing.
    if (!checked)
        return;
    QRadioButton* other = sender() == ui->theOffScreen ? ui->theOnScreen : ui->theOffScreen;
    {
        const QSignalBlocker b1(ui->theOffScreen), b2(ui->theOnScreen);
        other->setChecked(false);
    }
    const int n = toolbar();
    if (n < 0)
        return;
    writeInteger(device(), n, "off_screen", ui->theOffScreen->isChecked() ? 1 : 0);
    DrawToolbar();
}

void Toolbars::OnAdd()
{
    Rename rename(this);
    rename.SetName(QString());
    rename.setWindowTitle(tr("Add toolbar"));
    if (rename.exec() != QDialog::Accepted)
        return;
    const unsigned char handle = device();
    const QString name = rename.GetName();
    const int n = AgentSettings::integer(handle, kCount.toLatin1().constData());
    AgentSettings::setText(handle, key(n, "name"), name);
    for (const Field& field : kFields)
        writeInteger(handle, n, field.name, field.added);
    // Raised last: the count never names a toolbar whose fields are not all there.
    AgentSettings::setInteger(handle, kCount.toLatin1().constData(), n + 1);
    BuildToolbarList(name);
}

void Toolbars::OnDelete()
{
    const int k = toolbar();
    if (k < 0)
        return;
    const unsigned char handle = device();
    const int count = AgentSettings::integer(handle, kCount.toLatin1().constData());
    // A list made stale by another program: there is nothing stored to delete.
    if (count <= 0) {
        BuildToolbarList(QString());
        return;
    }
    // The last toolbar moves into the deleted one's slot; its old fields stay beyond the count.
    const int last = count - 1;
    AgentSettings::setText(handle, key(k, "name"), readName(handle, last));
    for (const Field& field : kFields)
        writeInteger(handle, k, field.name, readInteger(handle, last, field.name));
    AgentSettings::setInteger(handle, kCount.toLatin1().constData(), last);
    BuildToolbarList(QString());
}

void Toolbars::OnCalibrate()
{
    const int n = toolbar();
    if (n < 0)
        return;
    AgentLauncher::startTool(AgentLauncher::kCalibrate,
                             {QStringLiteral("device=%1").arg(device()), QStringLiteral("toolbar=%1").arg(n)});
}

void Toolbars::setFramesStyle(const QString& style)
{
    ui->theToolbarPosition->setStyleSheet(style);
    ui->theToolbarPositionOffScreen->setStyleSheet(style);
}

void Toolbars::toolbarTouched(const _PointerEvent& record)
{
    const auto& event = record._pe._toolbarEvent;
    const QString cell = QStringLiteral("%1.%2").arg(event.col).arg(event.row);
    touching().insert(Contact(record.hDevice, record.stylus), Touch{event.id, cell});
    QTreeWidget& list = *ui->theTWToolbars;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() != event.id)
            continue;
        item->setBackground(0, QBrush(QColor(QStringLiteral("khaki"))));
        if (item->isSelected()) {
            setFramesStyle(kTouchedStyle);
            ui->theToolbarLayout->SetTouching(event.col, event.row, true);
        }
    }
}

void Toolbars::toolbarReleased(const _PointerEvent& record)
{
    // A contact that was down before the dialog listened has no cell to clear.
    const auto found = touching().find(Contact(record.hDevice, record.stylus));
    if (found == touching().end())
        return;
    const Touch ended = found.value();
    touching().erase(found);

    bool toolbarHeld = false;
    bool cellHeld = false;
    for (auto entry = touching().cbegin(); entry != touching().cend(); ++entry) {
        if (entry.key().first != record.hDevice || entry.value().toolbar != ended.toolbar)
            continue;
        toolbarHeld = true;
        cellHeld = cellHeld || entry.value().cell == ended.cell;
    }
    if (toolbarHeld && cellHeld)
        return;
    if (!toolbarHeld) {
        QTreeWidget& list = *ui->theTWToolbars;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list.topLevelItem(i);
            if (item->data(0, Qt::UserRole).toInt() != ended.toolbar)
                continue;
            item->setBackground(0, QBrush(Qt::white));
            if (item->isSelected())
                setFramesStyle(kUntouchedStyle);
        }
    }
    const QStringList cell = ended.cell.split(QLatin1Char('.'));
    ui->theToolbarLayout->SetTouching(cell.value(0).toInt(), cell.value(1).toInt(), false);
}

void Toolbars::VORNCallback(unsigned long context, _PointerEvent& record)
{
    if (record.type == _EventTypeToolbar && record.hDevice == device()) {
        if (record._pe._toolbarEvent.touching != 0)
            toolbarTouched(record);
        else
            toolbarReleased(record);
    }
    CBDialog::VORNCallback(context, record);
    if (record.type == _EventTypeConfiguration && record._pe._configEvent.subKind == _ConfigSettingsChanged)
        OnSelChangedToolbars();
}
