#pragma once

// The texts that name USB devices: the supported-device table built from the controller_matching
// settings, the match key a device is looked up by, its location (the physical attachment
// point) and its bind key (its key among the connections).

#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <utility>

class UsbKeys
{
public:
    // Match key to controller id, and every (vendor id, product id) named.
    struct Table
    {
        std::map<QString, QString> matchKeys;
        std::set<std::pair<int, int>> supported;
    };

    // One controller_matching value: "vendors;products[;qualifier]", each list items separated by
    // ",", an item one hexadecimal id or a range "first-last". Adds its keys to the table (a later
    // value overrides an earlier one for the same key); false for a value of fewer than two parts.
    static bool AddControllerMatching(Table& table, const QString& value, const QString& controllerId);

    // Lower-case hexadecimal without a prefix: "a2b" for 0x0A2B.
    static QString Hex(int value);
    // "VID:0xa2b PID:0x10" for vendor 0x0A2B, product 0x0010: a device in the log and in the list
    // of the system's USB devices.
    static QString Ids(int vendorId, int productId);
    // "a2b:10" for vendor 0x0A2B, product 0x0010.
    static QString MatchKey(int vendorId, int productId);
    // The match key with ":BCDDEVICEHI" when bit 15 of bcdDevice is set, else ":BCDDEVICELO".
    static QString QualifiedMatchKey(int vendorId, int productId, int bcdDevice);
    // "bus:0014-port:0002-0001" for bus 0x14 and the port path 2, 1.
    static QString Location(int busNumber, const QList<int>& ports);

    struct BindKey
    {
        QString key;
        QString prefix; // the key up to its location part
    };
    // The bits of bindmode: 1 the USB ids, 2 the serial number, 4 the location (unless a serial
    // number names the device), 0x8000 bcdDevice, 0x4000 the device's ordinal in the pass.
    static BindKey MakeBindKey(int bindmode, int vendorId, int productId, const QString& serialNumber,
                               int bcdDevice, const QString& location, int ordinal);

    // Whether some entry, read as a hexadecimal number, equals number; never for an empty list.
    static bool InList(int number, const QStringList& list);
};
