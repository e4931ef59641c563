#include "vorn-tuio/tuioboxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace vorntuio {

void showWarningBoxLater(const QString& title, const QString& text)
{
    QMetaObject::invokeMethod(
        qApp,
        [title, text] {
            auto* box = new QMessageBox(QMessageBox::Warning, title, text);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->exec();
        },
        Qt::QueuedConnection);
}

void runIncompatibleDriverBox()
{
    QMessageBox box;
    box.setText(QStringLiteral("VORN TUIO"));
    box.setInformativeText(QStringLiteral("The currently installed version of the VORN is not compatible with this "
                                          "version of VORN TUIO. Please install VORN 5.01.1395 or later."));
    box.setIcon(QMessageBox::Critical);
    box.addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    // Keeps the box at least 400 pixels wide.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(400, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    box.exec();
}

} // namespace vorntuio
