/*
 * Maps stored action names to desktop actions through one fixed table, and uses the same lookup to
 * grey out combo box rows for whose action the desktop gives a reason against.
 */
#include "vorn-gestures/app/systemactionchoices.h"

#include <QComboBox>
#include <QHash>
#include <QStandardItemModel>

namespace vorngestures {

// Leaves *found untouched on a miss, so test the result before reading it. Names must match
// exactly, case included.
bool systemActionFor(const QString& action, SystemActions::Action* found)
{
    static const QHash<QString, SystemActions::Action> table{
        {QStringLiteral("mission control"), SystemActions::Overview},
        {QStringLiteral("show app windows"), SystemActions::ApplicationWindows},
        {QStringLiteral("show desktop"), SystemActions::ShowDesktop},
        {QStringLiteral("launchpad"), SystemActions::ApplicationGrid},
        {QStringLiteral("dashboard"), SystemActions::Dashboard},
        {QStringLiteral("look up in dictionary"), SystemActions::LookUp},
        {QStringLiteral("app switcher"), SystemActions::Switcher},
        {QStringLiteral("notification center"), SystemActions::Notifications},
    };
    const auto entry = table.constFind(action);
    if (entry == table.cend())
        return false;
    *found = *entry;
    return true;
}

void markSystemActionChoices(QComboBox* box)
{
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem* item = model->item(row);
        SystemActions::Action action;
        if (!item || !systemActionFor(item->data(Qt::UserRole).toString(), &action))
            continue;
        const QString reason = SystemActions::instance().unavailableReason(action);
        // An empty reason means available: it enables the row and clears its tip, so running this
        // again restores rows that were disabled before.
        item->setEnabled(reason.isEmpty());
        item->setToolTip(reason);
    }
}

}
