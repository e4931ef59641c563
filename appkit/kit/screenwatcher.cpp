#include "screenwatcher.h"

#include <QGuiApplication>
#include <QScreen>

ScreenWatcher::ScreenWatcher(QObject* parent)
    : QObject(parent)
{
    if (!qGuiApp)
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        emit screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenWatcher::screensChanged);
}

void ScreenWatcher::watch(QScreen* screen)
{
    // The connection goes with the screen, so a removed screen leaves nothing behind.
    connect(screen, &QScreen::geometryChanged, this,
            [this, screen] { emit geometryChanged(QGuiApplication::screens().indexOf(screen)); });
}
