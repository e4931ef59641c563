/*
 * Lists the driver's controller types in a tree, one row per id. The dialog fills its own tree
 * through fillSupportedList, which appends without clearing, so a caller filling the same tree
 * again must empty it first.
 */
#include "console/supported.h"

#include "console/agentsettings.h"

#include "ui_supported.h"

Supported::Supported(QWidget* parent)
    : CBDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , theForm(new Ui::Supported)
{
    theForm->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/daemon.png")));
    SetupDeviceList();
}

Supported::~Supported() = default;

void Supported::SetupDeviceList()
{
    fillSupportedList(*theForm->theSupported);
}

void fillSupportedList(QTreeWidget& list)
{
    const int count = AgentSettings::integer(0, "number_of_controllers");
    for (int id = 1; id <= count; ++id) {
        QTreeWidgetItem* row = new QTreeWidgetItem(&list);
        // Pads the id to three digits: 7 becomes "007", while 1234 stays whole.
        row->setText(0, QString::asprintf("%3.3d", id));
        row->setText(1, AgentSettings::controllerText(id, "device_name"));
        row->setText(2, AgentSettings::controllerText(id, "controller_matching"));
    }
    for (int column = 0; column < 3; ++column)
        list.resizeColumnToContents(column);
}
