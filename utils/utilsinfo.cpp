// Listings of the driver's devices, controllers and connections; boot logging; adding and
// deleting devices; the USB devices the driver sees.

#include "appkit/diagnostics/diagnosticslists.h"
#include "utils/utilscommands.h"
#include "appkit/utilsbase/utilsdevices.h"
#include "utils/utilsoutput.h"
#include "utils/utilsrequest.h"

#include "evk/evkcommon/evkargs.h"
#include "vornapi.h"
#include "vornapiinternal.h"

#include <QStringList>

int DoDevices(const Words&)
{
    for (const VornDiagnostics::DeviceSummary& device : VornDiagnostics::DeviceSummaries())
        OutLine(HandleText(device.handle) + ' ' + Local(device.status) + ' ' + Local(device.name) + '\t'
                + Local(device.monitor) + ' ' + Local(device.setupName));
    return 0;
}

int DoSupported(const Words&)
{
    const int count = VornDiagnostics::ControllerCount();
    for (int controller = 1; controller <= count; ++controller)
        OutLine(Local(VornDiagnostics::ControllerNumberText(controller)) + '\t'
                + Local(ControllerBufferSetting(controller, "device_name", 256)));
    return 0;
}

int DoConnections(const Words&)
{
    for (const unsigned char handle : DeviceHandles()) {
        const QString key = BufferSetting(handle, "connection_key", 256);
        if (IsDeviceConnected(handle))
            OutLine(HandleText(handle) + ' ' + Local(key));
    }
    return 0;
}

int DoPnpInfo(const Words&)
{
    QStringList lines;
    VornDiagnostics::DoPnpInfo(lines);
    for (const QString& line : lines)
        OutLine(Local(line));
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
    if (!GenericRequest(items, &reply))
        return FailedWithLastError();
    OutLine(Local(reply.NamedScalar(QStringLiteral("result"), true)));
    return kStatusAccepted;
}

int DoAddDevice(const Words& words)
{
    const QByteArray name = words.value(2);
    if (HXApiAddDevice(uchar(DecimalOf(words.at(1))), words.size() == 3 ? name.constData() : nullptr, nullptr))
        return 0;
    return FailedWithLastError();
}

int DoDelDevice(const Words& words)
{
    return HXApiDeleteDevice(uchar(DecimalOf(words.at(1)))) ? 0 : FailedWithLastError();
}

int DoUSBDevices(const Words& words)
{
    if (!WordCountIs(words, 1))
        return -1;
    EVKParsedArgs reply;
    if (!GenericRequest(RequestItems(QStringLiteral("usbdevices")), &reply))
        return FailedWithLastError();
    const std::vector<QString>& devices = reply.NamedVector(QStringLiteral("device"));
    // The status of success is 1 even for an empty list: the line says why nothing is listed.
    if (devices.empty())
        ErrLine("The driver lists no USB devices");
    for (const QString& device : devices)
        OutLine(Local(device));
    return kStatusAccepted;
}
