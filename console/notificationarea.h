#pragma once

#include "console/cbdialog.h"

#include <memory>

class MyMenu;

namespace Ui {
class NotificationArea;
}

// A tiny always-on-top window at the desktop's top left with one icon button that opens the
// tray menu (option word icon).
class NotificationArea : public CBDialog
{
    Q_OBJECT
public:
    explicit NotificationArea(QWidget* parent);
    ~NotificationArea() override;

    MyMenu* menu() const { return theMenu.get(); }

public slots:
    void OnClicked();

private:
    std::unique_ptr<Ui::NotificationArea> theForm;
    std::unique_ptr<MyMenu> theMenu;
};
