// The verbs that talk to one device directly: HID feature reports, macros, bytes for a serial
// controller and a vendor threshold sequence. They run on the primary thread.

#include "vorn/vornmessagedispatcher.h"

#include "vorn/connection.h"
#include "vorn/usb/usbdatasource.h"

#include "evk/evkcommon/evkargs.h"
#include "evk/evkcommon/evkerror.h"
#include "evk/evkcommon/evkparsedargs.h"

#include <QStringList>

namespace {
QString Required(const EVKParsedArgs& args, const char* name)
{
    return args.NamedScalar(QLatin1String(name), false);
}

QByteArray Base64Bytes(const QString& text)
{
    return QByteArray::fromBase64(text.toLatin1());
}

// The transport handle of a connected USB device; "Not connected" for anything else (a serial
// or virtual device, a device away, an unknown handle).
void* UsbHandle(const QString& id)
{
    void* handle = Connection::GetDSHandle(id);
    if (!handle || !Connection::IsConnected(id))
        EVKThrow(QStringLiteral("Not connected"));
    return handle;
}

QString GetReport(int reportId)
{
    return QStringLiteral("[USB type=CLASS_INTERFACE flags=1 req=01 val=03%1 idx=0000 len=03FF][END]")
        .arg(QString::number(reportId, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

QString SetReport(const QByteArray& bytes)
{
    QByteArray report = bytes;
    report.append(QByteArray(16 - qMin(16, report.size()), '\0'));
    return QStringLiteral("[USB type=CLASS_INTERFACE flags=0 req=09 val=03C2 idx=0000 len=0010]")
           + QString::fromLatin1(report.toHex(' ').toUpper()) + QStringLiteral("[END]");
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}
}

void VORNMessageDispatcher::HidGetFeature(const EVKParsedArgs& args)
{
    const QString id = Required(args, "id");
    const int length = Required(args, "expected_length").toInt();
    const int interfaceNumber = Required(args, "iface").toInt();
    QByteArray data = Base64Bytes(Required(args, "data"));
    USBDataSource::HIDGetFeature(UsbHandle(id), interfaceNumber, data, length);
    EVKArgs::MakeArg(SQLResult(), QStringLiteral("response_data"), QString::fromLatin1(data.toBase64()));
}

void VORNMessageDispatcher::HidSetFeature(const EVKParsedArgs& args)
{
    const QString id = Required(args, "id");
    const int length = Required(args, "buffer_length").toInt();
    const int interfaceNumber = Required(args, "iface").toInt();
    const QByteArray data = Base64Bytes(Required(args, "data"));
    USBDataSource::HIDSetFeature(UsbHandle(id), interfaceNumber, data, length);
}

void VORNMessageDispatcher::SendLegacyMacroSynchronous(const EVKParsedArgs& args)
{
    const QString id = Required(args, "id");
    const QString macro = Required(args, "macro");
    QByteArray response;
    USBDataSource::SendLegacyMacroSynchronous(UsbHandle(id), macro, response);
    EVKArgs::MakeArg(SQLResult(), QStringLiteral("response_data"), QString::fromLatin1(response.toBase64()));
}

void VORNMessageDispatcher::SendMacroSynchronous(const EVKParsedArgs& args)
{
    const QString id = Required(args, "id");
    const QString macro = Required(args, "macro");
    QByteArray response;
    USBDataSource::SendMacroSynchronous(UsbHandle(id), macro, response);
    EVKArgs::MakeArg(SQLResult(), QStringLiteral("response_data"), QString::fromLatin1(response.toBase64()));
}

// Queued to the serial thread, which writes at once; without one nothing is written.
void VORNMessageDispatcher::SendRS232(const EVKParsedArgs& args)
{
    const QString id = Required(args, "id");
    const int delayMs = Required(args, "delayms").toInt();
    const QByteArray data = Base64Bytes(Required(args, "data"));
    Connection* connection = Connection::GetConnection(id);
    if (!connection)
        EVKThrow(QStringLiteral("Device not found"));
    emit connection->sigSendRS232(data, delayMs);
}

// The controller's fixed sequence of feature reports that stores a touch threshold; the
// threshold read back comes from bytes 348 and 349 of the first Get_Report 0xC8 after the last
// write.
void VORNMessageDispatcher::SetCoolTouchThreshold(const EVKParsedArgs& args)
{
    const QString id = Required(args, "id");
    const int threshold = Required(args, "val").toInt() & 0xFFFF;
    void* handle = UsbHandle(id);
    const QByteArray thresholdBytes = Bytes({0xC2, 0x02, 0x03, 0x00, 0x2B, 0x00, 0x02, threshold >> 8, threshold & 0xFF});
    auto mode = [](int a, int b) { return Bytes({0xC2, 0x01, a, 0x00, b}); };
    const QStringList steps{
        GetReport(0x44), GetReport(0xF2), SetReport(mode(0xA0, 1)), SetReport(mode(0xA5, 1)), SetReport(mode(0xA6, 1)),
        SetReport(mode(0x9F, 5)), GetReport(0xC0), GetReport(0xC2), SetReport(mode(0x9F, 2)), GetReport(0xC0),
        GetReport(0xC8), GetReport(0xC8), SetReport(mode(0xA6, 0)), SetReport(mode(0xA5, 0)), SetReport(mode(0xA6, 1)),
        SetReport(mode(0x9F, 5)), GetReport(0xC0), GetReport(0xC2), SetReport(thresholdBytes), SetReport(mode(0xA6, 0)),
        SetReport(mode(0xA6, 1)), SetReport(mode(0x9F, 5)), GetReport(0xC0), GetReport(0xC2), SetReport(thresholdBytes),
        SetReport(mode(0xA6, 0)), SetReport(mode(0xA6, 1)), SetReport(mode(0x9F, 5)), GetReport(0xC0), GetReport(0xC2),
        SetReport(mode(0x9F, 2)), GetReport(0xC0), GetReport(0xC8), GetReport(0xC8), GetReport(0xC8),
        SetReport(mode(0xA6, 0))};
    const int resultStep = 32; // the first Get_Report 0xC8 after the last write, counting from 0
    int readBack = 0;
    for (int step = 0; step < steps.size(); ++step) {
        QByteArray response;
        USBDataSource::SendLegacyMacroSynchronous(handle, steps.at(step), response);
        if (step == resultStep && response.size() >= 349)
            readBack = (quint8(response.at(348)) << 8) | (response.size() > 349 ? quint8(response.at(349)) : 0);
    }
    EVKArgs::MakeArg(SQLResult(), QStringLiteral("val"), QString::number(readBack));
}
