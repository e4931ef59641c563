#pragma once

// Saves how a widget looks as <build folder>/screenshots/<name>.png, for a person to judge.

#include <QDir>
#include <QString>
#include <QWidget>

inline QString saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("VORN_BUILD_DIR")) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return widget.grab().save(path) ? path : QString();
}
