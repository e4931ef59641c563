#include "console/status.h"

#include "console/agentsettings.h"
#include "console/diagnostics.h"

#include "ui_status.h"

#include "vornapi.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace {
enum Column { kId, kName, kMonitor, kState, kPort, kScreenName, kColumns };

const QString kConnected = QStringLiteral("OK ");
const QString kNotConnected = QStringLiteral("NOK");
const QString kSerial = QStringLiteral("serial");

// "Unassigned", the monitor number, or number "." segment where the monitor is split into
// segments (its map neither empty nor "1x1").
QString monitorText(unsigned char handle, int monitor)
{
    if (monitor == 0)
        return Status::tr("Unassigned");
    QString map = AgentSettings::text(0, QStringLiteral("monitor_segment_map.%1").arg(monitor));
    if (map.isEmpty())
        map = AgentSettings::text(0, QStringLiteral("monitor_segment_map"));
    QString text = QString::number(monitor);
    if (!map.isEmpty() && map != QLatin1String("1x1"))
        text += QLatin1Char('.') + QString::number(AgentSettings::integer(handle, "monitor_segment"));
    return text;
}

// Touch is disabled globally or for the device; a value that cannot be read counts as enabled.
bool disabled(unsigned char handle)
{
    return AgentSettings::integer(0, "enabled", 1) == 0 || AgentSettings::integer(handle, "enabled", 1) == 0;
}

bool connected(unsigned char handle)
{
    unsigned short isConnected = 0;
    return HXApiIsDeviceConnected(handle, &isConnected) && isConnected;
}

// A row of "No driver connection" or "No registered devices" (its first column no handle).
bool holdsMessage(const QTreeWidget& table)
{
    for (int i = 0; i < table.topLevelItemCount(); ++i) {
        bool isNumber = false;
        table.topLevelItem(i)->text(kId).toInt(&isNumber);
        if (!isNumber)
            return true;
    }
    return false;
}

// The last row whose first column reads as the handle.
QTreeWidgetItem* rowOf(QTreeWidget& table, unsigned char handle)
{
    for (int i = table.topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = table.topLevelItem(i);
        bool isNumber = false;
        if (item->text(kId).toInt(&isNumber) == handle && isNumber)
            return item;
    }
    return nullptr;
}
}

Status::Status(QWidget* parent)
    : CBDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , theForm(new Ui::Status)
    , theRefresh(this)
{
    theForm->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/daemon.png")));
    OnStatus();
    theRefresh.setObjectName(QStringLiteral("refresh"));
    theRefresh.setInterval(kRefreshMs);
    theRefresh.start();
    connect(&theRefresh, &QTimer::timeout, this, &Status::OnStatus);
    connect(theForm->theDiagnostics, &QPushButton::clicked, this, &Status::OnDiagnostics);
    connect(theForm->treeWidget, &QTreeWidget::customContextMenuRequested, this, &Status::OnRightClick);
    raise();
}

Status::~Status() = default;

void Status::showEvent(QShowEvent* event)
{
    CBDialog::showEvent(event);
    if (!theFitted) {
        theFitted = true;
        fitColumns();
    }
}

void Status::fitColumns()
{
    // The table has no horizontal scroll bar: where the first rows are wider than the dialog (long
    // names, serial ports, a wide font), the dialog opens wide enough to show them.
    const QTreeWidget& table = *theForm->treeWidget;
    const QAbstractItemView& view = table;
    int needed = width() - table.width() + 2 * table.frameWidth();
    // What each column wants (the last one's width is stretched to the table's).
    for (int column = 0; column < kColumns; ++column) {
        if (!table.isColumnHidden(column))
            needed += std::max(view.sizeHintForColumn(column), table.header()->sectionSizeHint(column));
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().width() : needed;
    if (needed > width())
        resize(std::min(needed, most), height());
}

void Status::showMessage(const QString& text)
{
    QTreeWidgetItem* row = new QTreeWidgetItem(theForm->treeWidget);
    row->setText(kId, text);
}

void Status::OnStatus()
{
    QTreeWidget& table = *theForm->treeWidget;
    if (!HXApiIsDriverConnected()) {
        table.clear();
        showMessage(tr("No driver connection"));
        table.resizeColumnToContents(kId);
        theForm->theDiagnostics->hide();
        return;
    }
    theForm->theDiagnostics->show();
    const QList<unsigned char> devices = AgentSettings::devices();
    // A message row is no device's: where devices are, it goes, whatever the row count.
    if (devices.size() != table.topLevelItemCount() || (!devices.isEmpty() && holdsMessage(table)))
        table.clear();
    if (devices.isEmpty())
        showMessage(tr("No registered devices"));

    bool serialRow = false;
    for (const unsigned char handle : devices) {
        const QString name = AgentSettings::text(handle, QStringLiteral("device_name"));
        const int monitor = AgentSettings::integer(handle, "monitor_number");
        const QString state = disabled(handle) ? tr("DISABLED") : connected(handle) ? kConnected : kNotConnected;

        QTreeWidgetItem* row = rowOf(table, handle);
        if (!row)
            row = new QTreeWidgetItem(&table);
        row->setText(kId, QString::number(handle));
        row->setText(kName, name);
        row->setText(kMonitor, monitorText(handle, monitor));
        row->setText(kState, state);
        if (AgentSettings::text(handle, QStringLiteral("port_type")) == kSerial) {
            row->setText(kPort, QLatin1Char('(') + AgentSettings::text(handle, QStringLiteral("rs232.port")) + QLatin1Char(')'));
            serialRow = true;
        }
        row->setText(kScreenName, AgentSettings::text(0, QStringLiteral("monitorsetupname-%1").arg(monitor)));
    }

    for (int column = 0; column < kColumns; ++column)
        table.resizeColumnToContents(column);
    table.setColumnHidden(kPort, !serialRow);
    table.setColumnHidden(kScreenName, AgentSettings::integer(0, "status.show_screen_name", 1) == 0);
}

void Status::OnDiagnostics()
{
    bool found = false;
    for (const unsigned char handle : AgentSettings::devices()) {
        if (connected(handle)) {
            found = true;
            break;
        }
    }
    // Yes: the user says they are there, and they are not looked at again. No or Escape ends it
    // (asking again on No would leave Yes the only way out).
    if (!found
        && QMessageBox::question(nullptr, QStringLiteral("VORN"),
                                 tr("No touch devices found; have you connected the devices you wish to test"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    Diagnostics diagnostics(this);
    diagnostics.exec();
}

void Status::OnRightClick(const QPoint&)
{
    const QList<QTreeWidgetItem*> selected = theForm->treeWidget->selectedItems();
    if (!selected.isEmpty() && selected.first()->text(kState) != kNotConnected)
        return;
    QMenu menu(this);
    menu.addAction(QIcon(QStringLiteral(":/images/eraser_16.png")), tr("&Delete"), this, &Status::OnDelete);
    menu.exec(QCursor::pos());
}

void Status::OnDelete()
{
    const QList<QTreeWidgetItem*> selected = theForm->treeWidget->selectedItems();
    if (selected.isEmpty())
        return;
    HXApiDeleteDevice(static_cast<unsigned char>(selected.first()->text(kId).toInt()));
}
