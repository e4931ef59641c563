// HID feature reports of one controller, and the request that makes every driver client quit.

#include "utils/utilscommands.h"
#include "utils/utilsoutput.h"
#include "utils/utilsrequest.h"

#include "vornapi.h"

#include <QtEndian>

namespace {
const unsigned char kWeidaVersionReport = 0xF2;
}

int DoHIDSetFeature(const Words& words)
{
    if (!WordCountIs(words, 3) || !SelectedDeviceFound())
        return -1;
    const int interfaceNumber = DecimalOf(words.at(1));
    const QByteArray data = HexDataIn(words.at(2));
    if (data.isEmpty())
        return -1;
    if (HXApiHidSetFeature(gSelectedDevice, interfaceNumber, data.constData(), uint(data.size())))
        return 0;
    PrintLastError();
    return -1;
}

int DoHIDGetFeature(const Words& words)
{
    if (!WordCountIs(words, 4) || !SelectedDeviceFound())
        return -1;
    const int interfaceNumber = DecimalOf(words.at(1));
    const int length = DecimalOf(words.at(3));
    const QByteArray report = HexDataIn(words.at(2));
    if (report.isEmpty())
        return -1;
    // The request carries the report bytes: a buffer too short for them cannot be sent.
    if (length <= 0 || length < report.size())
        return Usage();
    QByteArray buffer(length, '\0');
    buffer.replace(0, report.size(), report);
    if (!HXApiHidGetFeature(gSelectedDevice, interfaceNumber, buffer.data(), uint(length))) {
        PrintLastError();
        return -1;
    }
    HexDataOut(reinterpret_cast<const unsigned char*>(buffer.constData()), length);
    return 0;
}

int DoWeidaVersion(const Words& words)
{
    if (!WordCountIs(words, 1))
        return -1;
    unsigned char answer[5] = {kWeidaVersionReport, 0, 0, 0, 0};
    if (!HXApiHidGetFeature(gSelectedDevice, 0, reinterpret_cast<char*>(answer), sizeof answer)) {
        PrintLastError();
        return -1;
    }
    if (answer[0] != kWeidaVersionReport) {
        ErrLine("Received invalid response");
        return -1;
    }
    QString manufacturer = QStringLiteral("??");
    EVKParsedArgs reply;
    if (GenericRequest(DeviceRequestItems(QStringLiteral("getusbinfo"), gSelectedDevice), &reply))
        manufacturer = reply.NamedScalar(QStringLiteral("manufacturer"), true);
    else
        PrintLastError();
    const quint32 version = qFromLittleEndian<quint32>(answer + 1);
    OutLine("r" + QByteArray::number(version & 0xFFF));
    Out(Local(manufacturer));
    return 0;
}

int DoUnload(const Words& words)
{
    if (!WordCountIs(words, 1))
        return -1;
    return GenericRequest(RequestItems(QStringLiteral("vornutilsunload"))) ? kStatusAccepted : FailedWithLastError();
}
