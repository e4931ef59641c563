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

// The fields of "monitorsetupmetrics"; none when it cannot be read.
QStringList layoutFields()
{
    QString text;
    if (!vornGetSetting(0, "monitorsetupmetrics", text))
        text.clear();
    return text.split(QLatin1Char(':'));
}

// Group n of the fields (left, top, bottom, right, the last two inclusive); null without it.
QRect layoutGroup(const QStringList& fields, int monitor)
{
    // A negative monitor has no group; the count check runs in 64 bits so no number overflows it.
    if (monitor < 0 || qint64(fields.size()) < 4 * qint64(monitor) + 4)
        return QRect();
    const int left = fields.at(4 * monitor).trimmed().toInt();
    const int top = fields.at(4 * monitor + 1).trimmed().toInt();
    const int bottom = fields.at(4 * monitor + 2).trimmed().toInt();
    const int right = fields.at(4 * monitor + 3).trimmed().toInt();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The monitor that group 0, the primary screen, describes; 0 when no other group has its
// rectangle.
int primaryMonitor()
{
    const QStringList fields = layoutFields();
    const QRect primary = layoutGroup(fields, 0);
    for (int monitor = 1; !primary.isNull() && 4 * monitor + 4 <= fields.size(); ++monitor) {
        if (layoutGroup(fields, monitor) == primary)
            return monitor;
    }
    return 0;
}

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
        monitor = 0;
    // Not bound yet (a number below 1 the driver takes as 0): the driver puts the device's screen
    // points in group 0, so its touches land on the primary screen and the strokes have to as well.
    return monitor > 0 ? monitor : primaryMonitor();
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
    return layoutGroup(layoutFields(), monitor);
}

QRect vornDeviceDisplayBounds(unsigned char device)
{
    return vornDisplayBounds(vornDeviceMonitor(device));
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
