#pragma once

#include <QDialog>

class QCheckBox;

namespace vorngestures {

// "Are you sure you want to load the profile …?" with Yes, No (the default) and "Don't show this
// message again".
class ProfileConfirmationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProfileConfirmationDialog(const QString& fileName, QWidget* parent = nullptr);
    bool isDontShowAgainChecked() const;
    QCheckBox* dontShowAgainCheckBox() const { return theCheckBox; }

private:
    QCheckBox* theCheckBox;
};

} // namespace vorngestures
