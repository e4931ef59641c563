#include "tools/installermessage/dialogprompter.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

void DialogPrompter::alert(const QString& title, const QString& message, const QString& button)
{
    QMessageBox box(QMessageBox::Warning, title, message);
    box.setObjectName(QStringLiteral("theInstallerAlert"));
    box.setText(title);
    box.setInformativeText(message);
    box.addButton(button, QMessageBox::AcceptRole);
    box.raise();
    box.activateWindow();
    box.exec();
}

QString DialogPrompter::saveLocation(const QString& proposedPath)
{
    QFileDialog dialog(nullptr, QString(), proposedPath);
    dialog.setObjectName(QStringLiteral("theInstallerSavePanel"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(proposedPath);
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}
