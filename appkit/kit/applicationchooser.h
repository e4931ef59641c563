#pragma once

#include "platform/desktopentries.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;

namespace vornkit {

// Picks installed desktop applications: their icons and names, several at once. The ids of the
// chosen ones come from DialogRunner::selectedApplications once the dialog is accepted.
class ApplicationChooser : public QDialog
{
    Q_OBJECT
public:
    ApplicationChooser(const QList<DesktopEntry>& applications, const QString& title, QWidget* parent = nullptr);

    // The desktop-file ids of the selected rows, in the list's order.
    QStringList selectedIds() const;

private:
    QListWidget* theList;
};

} // namespace vornkit
