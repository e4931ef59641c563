/*
 * Asks before a profile replaces the current settings and reports the answer as the dialog's
 * result: Yes accepts, No rejects. It loads and stores nothing itself, so the caller acts on both
 * the result and the check box.
 */
#include "vorn-gestures/app/profileconfirmationdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorngestures {

ProfileConfirmationDialog::ProfileConfirmationDialog(const QString& fileName, QWidget* parent)
    : QDialog(parent)
    , theCheckBox(new QCheckBox(tr("Don't show this message again")))
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Are you sure you want to load the profile '%1'?\n\nThis will overwrite your current "
                                "VORN Gestures settings.\n")
                                 .arg(fileName));
    label->setWordWrap(true);
    layout->addWidget(label);
    theCheckBox->setObjectName(QStringLiteral("dontShowAgainCheckBox"));
    layout->addWidget(theCheckBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No);
    QPushButton* yes = buttons->button(QDialogButtonBox::Yes);
    QPushButton* no = buttons->button(QDialogButtonBox::No);
    // Yes gives up auto-default as well as default: an auto-default button becomes the default
    // when it takes the focus, and Enter would then accept the overwrite.
    yes->setAutoDefault(false);
    yes->setDefault(false);
    no->setAutoDefault(true);
    no->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool ProfileConfirmationDialog::isDontShowAgainChecked() const
{
    // Holds whichever button closed the dialog, so a caller that wants the tick to count only with
    // Yes must look at the result too.
    return theCheckBox->isChecked();
}

} // namespace vorngestures
