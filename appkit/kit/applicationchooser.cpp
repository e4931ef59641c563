/*
 * Shows one row per desktop entry and stores the entry's id in the row's user data, from which
 * selectedIds reads the choice back. The accepting button follows the selection, and a double
 * click accepts at once. The rows keep the order of the list passed in.
 */
#include "appkit/kit/applicationchooser.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vornkit {

namespace {
constexpr int kIconSize = 24;

// An absolute path without a file gets the generic executable icon, as does a name the theme
// lacks, so such a row is not left without a picture.
QIcon iconOf(const DesktopEntry& entry)
{
    const QIcon fallback = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    // An absolute Icon names a file; any other is a name in the desktop's icon theme.
    if (QFileInfo(entry.icon).isAbsolute())
        return QFileInfo(entry.icon).isFile() ? QIcon(entry.icon) : fallback;
    return QIcon::fromTheme(entry.icon, fallback);
}
}

ApplicationChooser::ApplicationChooser(const QList<DesktopEntry>& applications, const QString& title, QWidget* parent)
    : QDialog(parent)
    , theList(new QListWidget(this))
{
    setObjectName(QStringLiteral("applicationChooser"));
    setWindowTitle(title);
    theList->setObjectName(QStringLiteral("applicationList"));
    theList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    theList->setIconSize(QSize(kIconSize, kIconSize));
    for (const DesktopEntry& entry : applications) {
        // Passing the list as parent appends the row and gives the list ownership of it.
        auto* item = new QListWidgetItem(iconOf(entry), entry.name, theList);
        item->setData(Qt::UserRole, entry.id);
        item->setToolTip(entry.id);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(tr("Add"));
    // Nothing is selected yet, and no selection change will enable the button while the list is
    // empty.
    ok->setEnabled(false);
    connect(theList, &QListWidget::itemSelectionChanged, this,
            [this, ok] { ok->setEnabled(!theList->selectedItems().isEmpty()); });
    // The signal's item argument is dropped, since accept takes none.
    connect(theList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(applications.isEmpty() ? tr("No desktop applications are installed.")
                                                    : tr("Installed applications:"),
                             this);
    layout->addWidget(label);
    layout->addWidget(theList);
    layout->addWidget(buttons);
    resize(380, 460);
}

// Walks the rows because selectedItems promises no particular order.
QStringList ApplicationChooser::selectedIds() const
{
    QStringList ids;
    for (int row = 0; row < theList->count(); ++row) {
        const QListWidgetItem* item = theList->item(row);
        if (item->isSelected())
            ids.append(item->data(Qt::UserRole).toString());
    }
    return ids;
}

} // namespace vornkit
