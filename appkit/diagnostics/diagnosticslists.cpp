/*
 * Builds the text of the device and controller listings from the driver's settings.
 * DeviceSummaries turns each device handle into a DeviceSummary, using StatusOf and MonitorText
 * for the derived fields, and DoDevices joins those fields into lines. DoPnpInfo does the same for
 * controllers, which are counted from 1 and read through their own setting call. Nothing is
 * cached, so each call reads the settings again.
 */
#include "appkit/diagnostics/diagnosticslists.h"

#include "appkit/utilsbase/utilsdevices.h"
#include "appkit/utilsbase/utilsreadsetting.h"

#include "vornapi.h"
#include "vornapiinternal.h"

#include <QCoreApplication>

namespace VornDiagnostics {
namespace {
const int kMaxPadding = 88;

QString StatusOf(unsigned char handle)
{
    // The global switch is tested before the device's own, and either one at 0 settles the status
    // without asking for the connection. The fallback of 1 makes a device without the setting
    // count as enabled.
    if (IntSetting(0, "enabled", 1) == 0 || IntSetting(handle, "enabled", 1) == 0)
        return QStringLiteral("DISABLED");
    return IsDeviceConnected(handle) ? QStringLiteral("OK ") : QStringLiteral("NOK");
}

QString MonitorText(unsigned char handle, int monitor)
{
    if (monitor == 0)
        return QCoreApplication::translate("QWidget", "Unassigned");
    const QByteArray mapName = "monitor_segment_map." + QByteArray::number(monitor);
    // The map kept for this monitor number comes first, and the general map stands in only when
    // that one is empty. With monitor 2, a map of "2x1" and segment 1 the label is "Monitor 2.1";
    // with "1x1" or no map it is "Monitor 2".
    QString map = BufferSetting(0, mapName.constData(), 64);
    if (map.isEmpty())
        map = BufferSetting(0, "monitor_segment_map", 64);
    QString text = QString::number(monitor);
    if (!map.isEmpty() && map != QLatin1String("1x1"))
        text += QLatin1Char('.') + QString::number(HXApiGetSetting(handle, QStringLiteral("monitor_segment")).toInt());
    return QCoreApplication::translate("QWidget", "Monitor %1").arg(text);
}
}

QList<DeviceSummary> DeviceSummaries()
{
    QList<DeviceSummary> summaries;
    for (const unsigned char handle : DeviceHandles()) {
        DeviceSummary summary;
        summary.handle = handle;
        summary.status = StatusOf(handle);
        summary.name = BufferSetting(handle, "device_name", 256);
        // Read once, so that the label and the setup name belong to the same monitor number. An
        // unassigned device still looks up "monitorsetupname-0".
        const int monitor = IntSetting(handle, "monitor_number", 0);
        summary.monitor = MonitorText(handle, monitor);
        summary.setupName = HXApiGetSetting(0, QStringLiteral("monitorsetupname-%1").arg(monitor));
        summaries << summary;
    }
    return summaries;
}

int ControllerCount()
{
    return IntSetting(0, "number_of_controllers", 0);
}

QString ControllerNumberText(int controller)
{
    // Pads without cutting: 7 becomes "007", while 1234 stays whole.
    return QString::number(controller).rightJustified(3, QLatin1Char('0'));
}

void DoDevices(QStringList& lines)
{
    const QChar tab = QLatin1Char('\t');
    for (const DeviceSummary& device : DeviceSummaries())
        lines << QString::number(device.handle) + tab + device.status + tab + device.name + tab + device.monitor
                     + QLatin1Char(' ') + device.setupName;
}

void DoPnpInfo(QStringList& lines)
{
    const int count = ControllerCount();
    int widest = 0;
    // A first pass over the names finds the widest, since the padding of even the first line
    // depends on it.
    for (int controller = 1; controller <= count; ++controller)
        widest = qMax(widest, int(ControllerBufferSetting(controller, "device_name", 256).size()));
    for (int controller = 1; controller <= count; ++controller) {
        const QString name = ControllerBufferSetting(controller, "device_name", 256);
        const QString matching = ControllerBufferSetting(controller, "controller_matching", 256);
        // With names of 10 and 6 characters the blanks are 4 and 8, so both matching texts start
        // in the same column. A name more than 84 characters shorter than the widest reaches the
        // cap, and its matching text then starts further left.
        const int blanks = qMin(widest - int(name.size()) + 4, kMaxPadding);
        lines << ControllerNumberText(controller) + QLatin1Char('\t') + name + QString(blanks, QLatin1Char(' ')) + matching;
    }
}

} // namespace VornDiagnostics
