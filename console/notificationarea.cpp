#include "console/notificationarea.h"

#include "console/mymenu.h"

#include "ui_notificationarea.h"

#include <QCursor>
#include <QMenu>

NotificationArea::NotificationArea(QWidget* parent)
    : CBDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , theForm(new Ui::NotificationArea)
    , theMenu(new MyMenu)
{
    theForm->setupUi(this);
    setStyleSheet(QStringLiteral("background: rgb(175,202,247)"));
    move(0, 0);
    theForm->theButton->setIcon(QIcon(QStringLiteral(":/images/daemon.png")));
    connect(theForm->theButton, &QPushButton::clicked, this, &NotificationArea::OnClicked);
}

NotificationArea::~NotificationArea() = default;

void NotificationArea::OnClicked()
{
    theMenu->menu()->popup(QCursor::pos());
}
