#pragma once

// The report descriptors of every device interface seen during the run, with their parsers, by
// (bind key, interface number). Written by the USB event thread and the primary thread, read by
// both: every access holds the store's own lock. Entries are never removed.

#include "vorn/hid/hidparser2.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <map>
#include <utility>

class HidDescriptorStore
{
public:
    using Key = std::pair<QString, int>;                 // bind key (or "virtual"), interface
    using Entry = std::pair<HIDParser2, QByteArray>;     // parser, descriptor bytes
    using Map = std::map<Key, Entry>;                    // ascending key, then interface

    // The daemon's store.
    static HidDescriptorStore& Instance();

    // Inserts or replaces the entry with copies of the parser and the bytes. New bytes for the
    // key (a new entry, or other bytes than stored) advance its revision.
    void SetHIDReportDescriptor(const QString& key, int interfaceNumber, const QByteArray& descriptor,
                                const HIDParser2& parser);
    // Counts the changes of the key's descriptors: a decoding built from them is out of date once
    // it differs. 0 for a key never stored.
    quint64 Revision(const QString& key) const;
    // Counts the changes of every key's descriptors; read without the lock, so that a packet
    // costs no lock while nothing changed.
    quint64 StoreRevision() const { return theStoreRevision.load(std::memory_order_acquire); }
    // A copy of the whole store.
    Map GetHidReportDescriptors() const;
    // A copy of the entry's parser; a missing entry is created empty first.
    HIDParser2 GetHIDParser(const QString& key, int interfaceNumber);

    // The descriptor text of a settings override or a "virtual.hid" file as bytes: the headers
    // "** Interface 0" to "** Interface 3" are dropped, then every byte is read as "0x" and two
    // hexadecimal digits (see HIDParser2::DescriptorFromText).
    static QByteArray BytesFromDescriptorText(QString text);
    // The controller type's override descriptor: the setting "hid.report_descriptor." + the
    // selected name ("hid.report_descriptor.selected", "a" when empty); empty without one. Any
    // thread: it uses a database user of its own.
    static QByteArray GetSettingsHIDRD(const QString& controllerId);

private:
    mutable QMutex theMutex;
    Map theDescriptors;
    std::map<QString, quint64> theRevisions;
    std::atomic<quint64> theStoreRevision{0};
};
