#pragma once

#include <QObject>

class QScreen;

// Tells when screens come and go and when one changes its geometry, screens plugged in later included.
class ScreenWatcher : public QObject
{
    Q_OBJECT
public:
    explicit ScreenWatcher(QObject* parent = nullptr);

signals:
    void screensChanged();
    void geometryChanged(int screen); // its index in QGuiApplication::screens()

private:
    void watch(QScreen* screen);
};
