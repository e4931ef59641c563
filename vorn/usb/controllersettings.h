#pragma once

// The controller decoding settings: per (controller id, bind key) the flat set of texts that
// say how a device's packets decode, built from the controller's rows of the settings store
// and, in automatic HID mode, from the report layouts of the device's stored descriptors
// (stored values override derived ones). Cached: a packet costs one freshness test, and two map
// look-ups when it is not of the pair asked last; the store is read again only after a settings
// change. Primary thread only.

#include "vorn/hid/hidparser2.h"
#include "vorn/usb/devicedecoding.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <utility>

class EVKSql;
class HidDescriptorStore;

class ControllerSettings
{
public:
    using Texts = std::map<QString, QString>;
    using PairKey = std::pair<QString, QString>; // controller id, bind key (empty: the controller part)

    // sql: the data source's database user; store: where the device descriptors are.
    ControllerSettings(EVKSql& sql, const HidDescriptorStore& store);

    // Makes the pair's record current and returns its decoding. Rebuilds after any settings
    // change (each pair on its own next use), when the pair is new, or when the device's stored
    // descriptor changed (a device added again on its old handle, a re-plugged device), before
    // its packet is decoded; database errors are thrown, and the next call then rebuilds again.
    std::shared_ptr<const DeviceDecoding> GetControllerSettings(const QString& controllerId, const QString& bindKey);
    // The value in the pair's device part, else in the controller part, else empty. Never reads
    // the database.
    QString GetControllerSetting(const QString& controllerId, const QString& bindKey, const QString& name) const;
    // A legacy byte string of the controller ("legacy.xmask", ...); empty when none.
    QByteArray LegacyControllerSetting(const QString& controllerId, const QString& name) const;

    // The "hid.<n>." keys derived from one report record of the parser.
    static void DeriveReportKeys(Texts& texts, int n, const HIDParser2& parser, const HIDParser2::hidmetrics& report);
    // A legacy setting text ("FF 0F 00": two hexadecimal digits and a separator a byte) as bytes;
    // a pair that is not hexadecimal gives 0.
    static QByteArray LegacyBytes(const QString& text);

private:
    struct Part
    {
        Texts texts;
        quint64 builtAt = 0;   // the generation of its last rebuild (device parts)
        quint64 version = 0;   // counts the rebuilds that wrote it
        quint64 descriptors = 0; // the revision of the device's descriptors it was built from
        quint64 storeSeen = 0;   // the store's revision when that was last compared
    };
    struct Compiled
    {
        std::shared_ptr<const DeviceDecoding> decoding;
        quint64 deviceVersion = 0;
        quint64 controllerVersion = 0;
    };

    void Rebuild(const QString& controllerId, const QString& bindKey);
    // The revision of the descriptors a device's decoding derives from: its own and the virtual ones.
    quint64 DescriptorRevision(const QString& bindKey) const;
    // Whether the device's descriptors changed since its part was built.
    bool DescriptorsChanged(Part& device, const QString& bindKey) const;
    int DeriveFromDescriptors(const QString& controllerId, const QString& bindKey, int manualReportId, Texts& device);
    void ReadOverrides(const QString& controllerId, int slotCount, bool manual, Texts& device);
    std::shared_ptr<const DeviceDecoding> Compile(const QString& controllerId, const QString& bindKey);

    EVKSql& theSql;
    const HidDescriptorStore& theStore;
    const int theCollectionId;
    // Advanced whenever the settings went stale: every device part built before is out of date.
    quint64 theGeneration = 1;

    std::map<PairKey, Part> theControllerSettings;
    std::map<QString, std::map<QString, QByteArray>> theLegacyControllerSettings;
    std::map<PairKey, Compiled> theCompiled;
    // The last answer: a device sending report after report asks for the same pair each time,
    // and while no settings change, rebuild or descriptor store change came since, the answer
    // stands without the look-ups.
    struct LastAnswer
    {
        PairKey key;
        quint64 generation = 0;
        quint64 storeRevision = 0;
        std::shared_ptr<const DeviceDecoding> decoding;
    };
    LastAnswer theLast;
};
