// Listings of the driver's devices, controllers and connections; boot logging; adding and
// deleting devices; the USB devices the driver sees.

#include "utils/utilscommands.h"
#include "utils/utilsdevices.h"
#include "utils/utilsoutput.h"
#include "utils/utilsrequest.h"

#include "evk/evkcommon/evkargs.h"
#include "vornapi.h"
#include "vornapiinternal.h"

#include <QCoreApplication>

namespace {
int ControllerCount()
{
    return IntSetting(0, "number_of_controllers", 0);
}

QByteArray ControllerNumber(int controller)
{
    return QByteArray::number(controller).rightJustified(3, '0');
}

bool IsConnected(unsigned char handle)
{
    unsigned short connected = 0;
    return HXApiIsDeviceConnected(handle, &connected) && connected;
}

QByteArray StatusOf(unsigned char handle)
{
    if (IntSetting(0, "enabled", 1) == 0 || IntSetting(handle, "enabled", 1) == 0)
        return "DISABLED";
    return IsConnected(handle) ? "OK " : "NOK";
}

QString MonitorText(unsigned char handle, int monitor)
{
    if (monitor == 0)
        return QCoreApplication::translate("QWidget", "Unassigned");
    const QByteArray mapName = "monitor_segment_map." + QByteArray::number(monitor);
    QString map = BufferSetting(0, mapName.constData(), 64);
    if (map.isEmpty())
        map = HXApiGetSetting(0, QStringLiteral("monitor_segment_map"));
    QString text = QString::number(monitor);
    if (!map.isEmpty() && map != QLatin1String("1x1"))
        text += QLatin1Char('.') + QString::number(HXApiGetSetting(handle, QStringLiteral("monitor_segment")).toInt());
    return QCoreApplication::translate("QWidget", "Monitor %1").arg(text);
}
}

int DoDevices(const Words&)
{
    for (const unsigned char handle : DeviceHandles()) {
        const QByteArray status = StatusOf(handle);
        const QString name = BufferSetting(handle, "device_name", 256);
        const int monitor = IntSetting(handle, "monitor_number", 0);
        const QString setup = HXApiGetSetting(0, QStringLiteral("monitorsetupname-%1").arg(monitor));
        OutLine(HandleText(handle) + ' ' + status + ' ' + Local(name) + '\t' + Local(MonitorText(handle, monitor)) + ' '
                + Local(setup));
    }
    return 0;
}

int DoSupported(const Words&)
{
    const int count = ControllerCount();
    for (int controller = 1; controller <= count; ++controller)
        OutLine(ControllerNumber(controller) + '\t' + Local(ControllerBufferSetting(controller, "device_name", 256)));
    return 0;
}

int DoConnections(const Words&)
{
    for (const unsigned char handle : DeviceHandles()) {
        const QString key = BufferSetting(handle, "connection_key", 256);
        if (IsConnected(handle))
            OutLine(HandleText(handle) + ' ' + Local(key));
    }
    return 0;
}

int DoPnpInfo(const Words&)
{
    const int count = ControllerCount();
    int widest = 0;
    for (int controller = 1; controller <= count; ++controller)
        widest = qMax(widest, int(ControllerBufferSetting(controller, "device_name", 256).size()));
    for (int controller = 1; controller <= count; ++controller) {
        const QString name = ControllerBufferSetting(controller, "device_name", 256);
        const QString matching = ControllerBufferSetting(controller, "controller_matching", 256);
        const int blanks = qMin(widest - int(name.size()) + 4, 88);
        OutLine(ControllerNumber(controller) + '\t' + Local(name) + QByteArray(blanks, ' ') + Local(matching));
    }
    return 0;
}

int DoBootLog(const Words& words)
{
    bool on = true;
    if (words.size() == 2) {
        const QByteArray word = words.at(1).toLower();
        if (word != "on" && word != "off")
            return Usage();
        on = word == "on";
    } else if (words.size() != 1) {
        return Usage();
    }
    std::vector<QString> items = RequestItems(QStringLiteral("bootlog"));
    EVKArgs::MakeBoolArg(items, QStringLiteral("on"), on);
    EVKParsedArgs reply;
    if (!GenericRequest(items, &reply)) {
        PrintLastError();
        return 0;
    }
    OutLine(Local(reply.NamedScalar(QStringLiteral("result"), true)));
    return 1;
}

int DoAddDevice(const Words& words)
{
    const QByteArray name = words.value(2);
    if (HXApiAddDevice(uchar(DecimalOf(words.at(1))), words.size() == 3 ? name.constData() : nullptr, nullptr))
        return 0;
    PrintLastError();
    return -1;
}

int DoDelDevice(const Words& words)
{
    return HXApiDeleteDevice(uchar(DecimalOf(words.at(1)))) ? 0 : -1;
}

int DoUSBDevices(const Words& words)
{
    if (!WordCountIs(words, 1))
        return -1;
    EVKParsedArgs reply;
    if (!GenericRequest(RequestItems(QStringLiteral("usbdevices")), &reply))
        return 0;
    for (const QString& device : reply.NamedVector(QStringLiteral("device")))
        OutLine(Local(device));
    return 1;
}
