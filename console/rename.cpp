/*
 * Hands text between the caller and the form's single line edit, unchanged in both directions;
 * only the dialog's result tells whether the user accepted it.
 */
#include "console/rename.h"

#include "ui_rename.h"

#include <QIcon>

Rename::Rename(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , theForm(new Ui::Rename)
{
    theForm->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/daemon.png")));
}

Rename::~Rename() = default;

void Rename::SetName(const QString& name)
{
    theForm->lineEdit->setText(name);
}

QString Rename::GetName() const
{
    return theForm->lineEdit->text();
}
