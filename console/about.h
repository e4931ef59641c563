#pragma once

#include "console/cbdialog.h"

#include <memory>

namespace Ui {
class About;
}

// The product's name, the driver interface's version and the installed driver's release
// (option word about). Its update button stays hidden: no update check runs.
class About : public CBDialog
{
    Q_OBJECT
public:
    explicit About(QWidget* parent);
    ~About() override;

public slots:
    void OnCheck();

private:
    std::unique_ptr<Ui::About> theForm;
};
