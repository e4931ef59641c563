#include "vorn-tuio/app/settingsdialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace vorntuio {

SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent)
    , theButtonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("VORN TUIO Settings"));
    theButtonBox->setObjectName(QStringLiteral("buttonBox"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(theButtonBox);
    connect(theButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(theButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

} // namespace vorntuio
