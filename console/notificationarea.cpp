#include "console/notificationarea.h"

#include "console/mymenu.h"

#include "ui_notificationarea.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

NotificationArea::NotificationArea(QWidget* parent)
    : CBDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , theForm(new Ui::NotificationArea)
    , theMenu(new MyMenu)
{
    theForm->setupUi(this);
    // The form's title is a leftover that window lists would show.
    setWindowTitle(QStringLiteral("VORN Daemon"));
    setStyleSheet(QStringLiteral("background: rgb(175,202,247)"));
    // The top left corner of the desktop, below a panel that a Linux desktop may keep there.
    const QScreen* screen = QGuiApplication::primaryScreen();
    move(screen ? screen->availableGeometry().topLeft() : QPoint(0, 0));
    theForm->theButton->setIcon(QIcon(QStringLiteral(":/images/daemon.png")));
    connect(theForm->theButton, &QPushButton::clicked, this, &NotificationArea::OnClicked);
}

NotificationArea::~NotificationArea() = default;

void NotificationArea::OnClicked()
{
    theMenu->menu()->popup(QCursor::pos());
}
