#pragma once

#include "console/cbdialog.h"

#include <memory>

namespace Ui {
class History;
}

// The driver's change history, read once when the dialog opens (option word history): one
// table row per entry, the bold label right-aligned. Empty when the history cannot be read.
class History : public CBDialog
{
    Q_OBJECT
public:
    explicit History(QWidget* parent);
    ~History() override;

private:
    std::unique_ptr<Ui::History> theForm;
};
