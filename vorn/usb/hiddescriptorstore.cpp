/*
 * Keeps the latest parser and descriptor bytes for each key and interface, and reads override
 * descriptors from the settings. Storing new bytes advances the key's revision and the store-wide
 * one, by which users of derived data notice that theirs is old. The two functions for descriptor
 * texts use neither the map nor its lock.
 */
#include "vorn/usb/hiddescriptorstore.h"

#include "vorn/settings.h"

#include "evk/evkcommon/evklog.h"
#include "evk/evkcommon/evksql.h"

#include <QMutexLocker>

HidDescriptorStore& HidDescriptorStore::Instance()
{
    static HidDescriptorStore store;
    return store;
}

void HidDescriptorStore::SetHIDReportDescriptor(const QString& key, int interfaceNumber, const QByteArray& descriptor,
                                                const HIDParser2& parser)
{
    QMutexLocker lock(&theMutex);
    const auto stored = theDescriptors.find(Key(key, interfaceNumber));
    const bool changed = stored == theDescriptors.end() || stored->second.second != descriptor;
    if (changed)
        ++theRevisions[key];
    // Written even when the bytes are the same, since the parser may differ; that alone advances
    // no revision.
    theDescriptors[Key(key, interfaceNumber)] = Entry(parser, descriptor);
    if (changed)
        theStoreRevision.fetch_add(1, std::memory_order_release);
}

quint64 HidDescriptorStore::Revision(const QString& key) const
{
    QMutexLocker lock(&theMutex);
    const auto found = theRevisions.find(key);
    return found == theRevisions.end() ? 0 : found->second;
}

HidDescriptorStore::Map HidDescriptorStore::GetHidReportDescriptors() const
{
    QMutexLocker lock(&theMutex);
    return theDescriptors;
}

HIDParser2 HidDescriptorStore::GetHIDParser(const QString& key, int interfaceNumber)
{
    QMutexLocker lock(&theMutex);
    // operator[] makes the missing entry with empty bytes, which is why this method is not const.
    // No revision moves, and storing a non-empty descriptor later still counts as a change.
    return theDescriptors[Key(key, interfaceNumber)].first;
}

QByteArray HidDescriptorStore::BytesFromDescriptorText(QString text)
{
    for (const char* header : {"** Interface 0", "** Interface 1", "** Interface 2", "** Interface 3"})
        text.remove(QLatin1String(header));
    return HIDParser2::DescriptorFromText(text);
}

QByteArray HidDescriptorStore::GetSettingsHIDRD(const QString& controllerId)
{
    EVKSql sql(EVKNODE(0, QString()));
    QString selected = Settings::GetControllerSetting(sql, controllerId, QStringLiteral("hid.report_descriptor.selected"));
    if (selected.isEmpty())
        selected = QStringLiteral("a");
    // With "b" selected this reads "hid.report_descriptor.b".
    const QString text = Settings::GetControllerSetting(sql, controllerId, QStringLiteral("hid.report_descriptor.") + selected);
    if (text.isEmpty())
        return QByteArray();
    const QByteArray bytes = BytesFromDescriptorText(text);
    EVKLog(EVKLog::Always) << "Using override hid report descriptor";
    return bytes;
}
