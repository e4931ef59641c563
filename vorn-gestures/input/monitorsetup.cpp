/*
 * Reads from the driver's settings where a monitor lies on the desktop and which monitor a device
 * belongs to, answering a null rectangle or index 0 when the setting cannot be read.
 */
#include "vorn-gestures/input/monitorsetup.h"

#include "appkit/driver/driverhelpers.h"

#include <QStringList>
#include <QtDebug>

QRect monitorRectFromMetrics(const QString& metrics, int index)
{
    const QStringList fields = metrics.split(QLatin1Char(':'));
    // Group 0 comes first, so index 1 needs 4 * 1 + 8 = 12 fields and reads fields 8 to 11.
    if (index < 0 || fields.size() < 4 * index + 8)
        return QRect();
    const int group = 4 * index + 4;
    const auto field = [&](int offset) { return fields.at(group + offset).toInt(); }; // unparsable: 0
    return QRect(QPoint(field(0), field(1)), QPoint(field(3), field(2)));
}

QRect parseMonitorSetupMetrics(int index)
{
    QString metrics;
    if (!vornGetSetting(0, "monitorsetupmetrics", metrics))
        return QRect();
    return monitorRectFromMetrics(metrics, index);
}

int deviceMonitorIndex(unsigned char device, bool warn)
{
    int number = 0;
    if (vornGetSettingAsInt(device, "monitor_number", &number))
        return number - 1;
    if (warn)
        qWarning() << "Warning: Could not determine which display VORN device with handle" << device
                   << "corresponds to.  Touches may have an effect on the wrong monitor!";
    return 0;
}
