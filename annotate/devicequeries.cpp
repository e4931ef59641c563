#include "annotate/devicequeries.h"

#include "appkit/driver/driverhelpers.h"
#include "vornapi.h"

#include <QGuiApplication>
#include <QMap>
#include <QMutex>
#include <QScreen>
#include <QStringList>

namespace vornannotate {

namespace {

QMutex cacheMutex;
QMap<unsigned char, QRect> cachedDeviceDisplayBounds;

} // namespace

QList<unsigned char> vornConnectedDevices()
{
    QList<unsigned char> devices;
    for (int index = 0;; ++index) {
        const unsigned char device = HXApiGetRelativeDevice(index);
        if (device == 0)
            break;
        unsigned short connected = 0;
        if (HXApiIsDeviceConnected(device, &connected) && connected && !vornDeviceDisplayBounds(device).isNull())
            devices << device;
    }
    return devices;
}

int vornDeviceMonitor(unsigned char device)
{
    int monitor = 0;
    if (!HXApiGetSettingAsInt(device, "monitor_number", &monitor))
        return 0;
    return monitor;
}

QScreen* screenForVORNMonitorNumber(int monitor)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (monitor < 1 || monitor > screens.size())
        return nullptr;
    return screens.at(monitor - 1);
}

QRect vornDisplayBounds(int monitor)
{
    QString text;
    if (!vornGetSetting(0, "monitorsetupmetrics", text))
        text.clear();
    const QStringList fields = text.split(QLatin1Char(':'));
    // A negative monitor has no group; the count check runs in 64 bits so no number overflows it.
    if (monitor < 0 || qint64(fields.size()) < 4 * qint64(monitor) + 4)
        return QRect();
    const int left = fields.at(4 * monitor).trimmed().toInt();
    const int top = fields.at(4 * monitor + 1).trimmed().toInt();
    const int bottom = fields.at(4 * monitor + 2).trimmed().toInt();
    const int right = fields.at(4 * monitor + 3).trimmed().toInt();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect vornDeviceDisplayBounds(unsigned char device)
{
    const int monitor = vornDeviceMonitor(device);
    return monitor != 0 ? vornDisplayBounds(monitor) : QRect();
}

QRect vornDeviceCachedDisplayBounds(unsigned char device)
{
    {
        QMutexLocker lock(&cacheMutex);
        const auto found = cachedDeviceDisplayBounds.constFind(device);
        if (found != cachedDeviceDisplayBounds.constEnd())
            return found.value();
    }
    const QRect bounds = vornDeviceDisplayBounds(device);
    QMutexLocker lock(&cacheMutex);
    cachedDeviceDisplayBounds.insert(device, bounds);
    return bounds;
}

void clearCaches()
{
    QMutexLocker lock(&cacheMutex);
    cachedDeviceDisplayBounds.clear();
}

} // namespace vornannotate
