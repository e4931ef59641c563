#pragma once

// Virtual devices: device rows that exist only in the database (the device or controller
// setting virtual_device = 1), fed through the API. Each is registered with the connections,
// and when the descriptor file "virtual.hid" exists its packets decode like those of an HID
// controller with that descriptor.

#include <QByteArray>
#include <QString>

class EVKSql;
class HidDescriptorStore;

class VirtualDevice
{
public:
    // Files larger than this are not read: a descriptor's text is a few kilobytes.
    static constexpr qint64 kMaxFileSize = 1 << 20;

    // "/Library/Application Support/VORN/virtual.hid" on this host.
    static QString DescriptorPath();
    // The descriptor of the file: its text must begin with "** Interface "; the headers
    // "** Interface 0" to "** Interface 3" are dropped and every byte is "0x" and two digits.
    // Empty for a missing, unreadable, too large or headerless file.
    static QByteArray ReadDescriptorFile(const QString& path);

    // Registers every virtual device (its connection_key, else "virtual.<id>", as bind key and
    // location) and stores the file's descriptor for it on interface 0. Database errors are
    // thrown.
    static void RegisterAll(EVKSql& sql, HidDescriptorStore& store);
};
