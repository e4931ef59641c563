#pragma once

#include <QDBusConnection>

// KWin's zoom, driven by invoking its shortcuts through kglobalaccel on the session bus
// ("view_zoom_in", "view_zoom_out", "view_actual_size" of the component "kwin"). KWin zooms in
// steps of its own; the factor asked is taken to the nearest step. The calls are sent and never
// waited for. Any thread, one at a time.
class KWinZoom
{
public:
    explicit KWinZoom(const QDBusConnection& bus);

    // 1.0 gives the actual size.
    void setFactor(double factor);

    // The zoom steps of KWin's default configuration (a factor of 1.2 each) nearest the factor.
    static int stepsFor(double factor);

private:
    void invoke(const QString& shortcut);

    QDBusConnection theBus;
    int theSteps = 0;
};
