#pragma once

// Saves how a widget looks (or a picture of the screen) as <build folder>/screenshots/<name>.png,
// for a person to judge.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline QString saveScreenshot(const QPixmap& picture, const QString& name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return picture.save(path) ? path : QString();
}

inline QString saveScreenshot(QWidget& widget, const QString& name)
{
    return saveScreenshot(widget.grab(), name);
}
