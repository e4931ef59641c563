#include "vorn/usb/usbkeys.h"

#include "evk/evkcommon/evklog.h"

namespace {
// USB ids are 16 bits; a value naming more pairs than this is a mistake, not a catalogue entry.
const int kMaxIdPairs = 4096;

// The ids of one list item: "12" or "10-12"; a range that runs backwards gives none.
QList<int> ItemIds(const QString& item)
{
    const QStringList pieces = item.split(QLatin1Char('-'));
    bool ok = false;
    int first = pieces.value(0).toInt(&ok, 16);
    if (!ok)
        first = 0;
    int last = first;
    if (pieces.size() > 1) {
        last = pieces.at(1).toInt(&ok, 16);
        if (!ok)
            last = 0;
    }
    first = qBound(0, first, 0xFFFF);
    last = qBound(-1, last, 0xFFFF);
    QList<int> ids;
    for (int id = first; id <= last; ++id)
        ids.append(id);
    return ids;
}

QList<int> ListIds(const QString& list)
{
    QList<int> ids;
    for (const QString& item : list.split(QLatin1Char(',')))
        ids += ItemIds(item);
    return ids;
}

QString Hex4(int value)
{
    return QString::number(value & 0xFFFF, 16).rightJustified(4, QLatin1Char('0'));
}
}

bool UsbKeys::AddControllerMatching(Table& table, const QString& value, const QString& controllerId)
{
    QStringList parts = value.split(QLatin1Char(';'));
    if (parts.size() == 3 && parts.at(2) == QLatin1String("0"))
        parts.removeLast();
    if (parts.size() < 2)
        return false;
    const QString qualifier = parts.size() >= 3 ? QLatin1Char(':') + parts.at(2) : QString();
    const QList<int> vendors = ListIds(parts.at(0));
    const QList<int> products = ListIds(parts.at(1));
    if (qint64(vendors.size()) * products.size() > kMaxIdPairs) {
        EVKLog(EVKLog::Always) << "controller_matching names too many devices: " << value;
        return true;
    }
    for (const int vendor : vendors) {
        for (const int product : products) {
            const QString key = MatchKey(vendor, product) + qualifier;
            EVKLog(EVKLog::Trc) << "Adding key " << key;
            table.matchKeys[key] = controllerId;
            table.supported.insert({vendor, product});
        }
    }
    return true;
}

QString UsbKeys::Hex(int value)
{
    return QString::number(value, 16);
}

QString UsbKeys::Ids(int vendorId, int productId)
{
    return QStringLiteral("VID:0x") + Hex(vendorId) + QStringLiteral(" PID:0x") + Hex(productId);
}

QString UsbKeys::MatchKey(int vendorId, int productId)
{
    return QString::number(vendorId, 16) + QLatin1Char(':') + QString::number(productId, 16);
}

QString UsbKeys::QualifiedMatchKey(int vendorId, int productId, int bcdDevice)
{
    return MatchKey(vendorId, productId) + ((bcdDevice & 0x8000) ? QLatin1String(":BCDDEVICEHI") : QLatin1String(":BCDDEVICELO"));
}

QString UsbKeys::Location(int busNumber, const QList<int>& ports)
{
    QStringList path;
    for (const int port : ports)
        path << Hex4(port);
    return QStringLiteral("bus:") + Hex4(busNumber) + QStringLiteral("-port:") + path.join(QLatin1Char('-'));
}

UsbKeys::BindKey UsbKeys::MakeBindKey(int bindmode, int vendorId, int productId, const QString& serialNumber,
                                      int bcdDevice, const QString& location, int ordinal)
{
    BindKey bind;
    QString& key = bind.key;
    if (bindmode & 0x1)
        key += MatchKey(vendorId, productId);
    key += QLatin1Char('.');
    const bool bySerial = (bindmode & 0x2) && !serialNumber.isEmpty();
    if (bySerial)
        key += serialNumber;
    key += QLatin1Char('.');
    if (bindmode & 0x8000)
        key += Hex4(bcdDevice).toUpper() + QLatin1Char('.');
    bind.prefix = key;
    if ((bindmode & 0x4) && !bySerial)
        key += location;
    key += QLatin1Char('.');
    if (bindmode & 0x4000)
        key += Hex4(ordinal).toUpper() + QLatin1Char('.');
    return bind;
}

bool UsbKeys::InList(int number, const QStringList& list)
{
    // Text that is not a number (an empty entry among them) reads as 0.
    for (const QString& entry : list) {
        if (entry.trimmed().toInt(nullptr, 16) == number)
            return true;
    }
    return false;
}
