#include "vorn/hid/hidparser2.h"

#include "vorn/hid/hidreportwalk.h"

#include <QCryptographicHash>

HIDParser2::HIDParser2(int interfaceNumber, const QByteArray &descriptor)
    : interfaceNumber(interfaceNumber)
{
    Parse(descriptor);
}

HIDParser2::HIDParser2(int interfaceNumber, const QString &text)
    : HIDParser2(interfaceNumber, DescriptorFromText(text))
{
}

QByteArray HIDParser2::DescriptorFromText(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
    cleaned.replace(QLatin1String("0x"), QLatin1String(" "));
    // Each byte is now " HH": its digits sit at 1, 4, 7, ...
    QByteArray bytes;
    for (int offset = 1; offset < cleaned.size(); offset += 3) {
        bool ok = false;
        const int value = cleaned.mid(offset, 2).toInt(&ok, 16);
        bytes.append(static_cast<char>(ok ? (value & 0xFF) : 0));
    }
    return bytes;
}

void HIDParser2::Parse(const QByteArray &descriptor)
{
    digest = QString::fromLatin1(QCryptographicHash::hash(descriptor, QCryptographicHash::Sha256).toBase64());
    metrics.clear();
    HIDReportWalk walk(&metrics);
    if (!walk.Parse(descriptor)) {
        // Half a walk is no layout: keep nothing the decoder could trust.
        metrics.clear();
        theError = walk.Error();
    }
}

bool HIDParser2::HasSupportedReports() const
{
    for (const hidmetrics &record : metrics) {
        if (record.tipSwitchPos != -1)
            return true;
    }
    return false;
}

QList<int> HIDParser2::SuppportedReports() const
{
    QList<int> ids;
    for (const hidmetrics &record : metrics) {
        if (record.tipSwitchPos >= 0)
            ids.append(record.reportId);
    }
    return ids;
}

const HIDParser2::hidmetrics *HIDParser2::FirstDeviceSettingsReport() const
{
    for (const hidmetrics &record : metrics) {
        if (record.deviceModePosition >= 0 && record.deviceIdentifierPosition >= 0)
            return &record;
    }
    return nullptr;
}

const HIDParser2::hidmetrics *HIDParser2::FirstMaxContactsReport() const
{
    for (const hidmetrics &record : metrics) {
        if (record.hasMaxContacts)
            return &record;
    }
    return nullptr;
}

int HIDParser2::ReportForDeviceMode() const
{
    const hidmetrics *record = FirstDeviceSettingsReport();
    return record ? record->reportId : 0;
}

int HIDParser2::ReportForMaxContacts() const
{
    const hidmetrics *record = FirstMaxContactsReport();
    return record ? record->reportId : 0;
}

QString HIDParser2::GetDeviceSettingsAsV5Macro() const
{
    const hidmetrics *record = FirstDeviceSettingsReport();
    if (!record)
        return QString();
    const int length = qMax(0, record->deviceSettingsLength);
    QByteArray report(length, '\0');
    // Device Mode 2 is multi-input; positions past the report's length are not sent.
    auto put = [&report](int position, char value) {
        if (position >= 0 && position < report.size())
            report[position] = value;
    };
    put(0, static_cast<char>(record->reportId & 0xFF));
    put(record->deviceIdentifierPosition, 0);
    put(record->deviceModePosition, 2);
    QStringList bytes;
    for (char byte : report)
        bytes.append(QString::asprintf("%2.2X", static_cast<quint8>(byte)));
    return QString::asprintf("[HEX][USB type=CLASS_INTERFACE flags=0 bits=22 req=9 val=03%2.2X idx=%d len=%X]",
                             record->reportId & 0xFF, interfaceNumber, static_cast<unsigned>(length))
           + bytes.join(QLatin1Char(' ')) + QLatin1String("[END]");
}

QString HIDParser2::GetMaxCountAsV5Macro() const
{
    const hidmetrics *record = FirstMaxContactsReport();
    if (!record)
        return QString();
    // No data bytes: the macro reads the report.
    return QString::asprintf("[HEX][USB type=CLASS_INTERFACE flags=1 bits=22 req=1 val=03%2.2X idx=%d len=%X][END]",
                             record->reportId & 0xFF, interfaceNumber,
                             static_cast<unsigned>(qMax(0, record->maxContactsLength)));
}
