#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class Rename;
}

// Asks for one name: the caller sets the current one, runs the dialog modally and takes
// GetName() after OK. Any text is accepted, the empty one too.
class Rename : public QDialog
{
    Q_OBJECT
public:
    explicit Rename(QWidget* parent);
    ~Rename() override;

    void SetName(const QString& name);
    QString GetName() const;

private:
    std::unique_ptr<Ui::Rename> theForm;
};
