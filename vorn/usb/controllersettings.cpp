/*
 * Turns stored settings and HID report layouts into a device's packet decoding and keeps the
 * result until an input changes. A request passes up to three levels: the last answer, the text
 * parts of the pair and of its controller, and the compiled decoding. Stale settings advance one
 * shared generation, and store revisions show new descriptors; either makes Rebuild write the
 * texts again and raise their version numbers. Compile then reads only those cached values, and
 * runs again when a version differs from the one it last saw. The controller part is shared by all
 * devices of that controller.
 */
#include "vorn/usb/controllersettings.h"

#include "vorn/settings.h"
#include "vorn/usb/descriptorchangecheck.h"
#include "vorn/usb/hiddescriptorstore.h"

#include "evk/evkcommon/evklog.h"

namespace {
const char* const kControllerKeys[] = {
    "legacy.packet_length", "protocol.preprocessor", "bindmode",    "legacy.asciimode",
    "legacy.hexmode",       "hid.detect_hidrd_change", "hid.is_hid", "hid.is_auto",
    "hid.manual_report_id", "hid.number_reportids",  "hid.parallel_epilog",
};

const char* const kLegacyKeys[] = {
    "legacy.0mask",  "legacy.1mask", "legacy.invertmask", "legacy.tipshift", "legacy.tipmask", "legacy.stshift",
    "legacy.stmask", "legacy.xmask", "legacy.xshift",     "legacy.ymask",    "legacy.yshift",
};

// The per-report names that stored settings may override, in the order they are read.
const char* const kOverrideNames[] = {
    "mode",           "report_id",         "contacts_per_report", "packet_length",   "contact_report_length",
    "first_contact_position", "packet_st_bits", "tip_switch_bit", "barrel_switch_bit", "eraser_bit",
    "invert_bit",     "in_range_bit",      "digitiser_type",      "packet_x_start",  "packet_y_start",
    "packet_z_start", "packet_st_start",   "packet_x_bits",       "packet_y_bits",   "packet_z_bits",
    "max_z",          "packet_count_position",
};

QString SlotKey(int n, const char* name)
{
    return QStringLiteral("hid.") + QString::number(n) + QLatin1Char('.') + QLatin1String(name);
}

const QString& Value(const ControllerSettings::Texts& texts, const QString& name)
{
    static const QString kEmpty;
    const auto found = texts.find(name);
    return found == texts.end() ? kEmpty : found->second;
}

int SlotCount(const QString& text)
{
    const int slotCount = text.toInt();
    if (slotCount > static_cast<int>(DeviceDecoding::kMaxReportSlots)) {
        EVKLog(EVKLog::Err) << "HID error: hid.number_reportids " << text << " is more than " << DeviceDecoding::kMaxReportSlots;
        return DeviceDecoding::kMaxReportSlots;
    }
    return slotCount;
}
}

ControllerSettings::ControllerSettings(EVKSql& sql, const HidDescriptorStore& store)
    : theSql(sql)
    , theStore(store)
    , theCollectionId(Settings::GetNextSettingsCollectionId())
{
}

std::shared_ptr<const DeviceDecoding> ControllerSettings::GetControllerSettings(const QString& controllerId,
                                                                                const QString& bindKey)
{
    // One cache id serves every pair: when it went stale, each pair rebuilds on its own next
    // use, so that a change reaches every device and not only the first to send a packet.
    if (Settings::IsCollectionIdStale(theCollectionId))
        ++theGeneration;
    // Read once, before any rebuild: a descriptor stored later no longer matches the remembered
    // number, and the short cut below stops answering.
    const quint64 storeRevision = theStore.StoreRevision();
    if (theLast.decoding && theLast.generation == theGeneration && theLast.storeRevision == storeRevision
        && theLast.key.first == controllerId && theLast.key.second == bindKey)
        return theLast.decoding;
    // Forgotten before anything is rebuilt: a rebuild that throws leaves no answer standing.
    theLast.decoding.reset();
    const PairKey deviceKey(controllerId, bindKey);
    const PairKey controllerKey(controllerId, QString());
    auto device = theControllerSettings.find(deviceKey);
    auto controller = theControllerSettings.find(controllerKey);
    if (device == theControllerSettings.end() || controller == theControllerSettings.end()
        || device->second.builtAt != theGeneration || DescriptorsChanged(device->second, bindKey)) {
        Rebuild(controllerId, bindKey);
        device = theControllerSettings.find(deviceKey);
        controller = theControllerSettings.find(controllerKey);
    }
    Compiled& compiled = theCompiled[deviceKey];
    // Any device's rebuild also rewrites the shared controller part. Device A is built (controller
    // version 1), then device B of the same controller (version 2): A's own part is still current,
    // but its decoding saw version 1, so A is compiled again without reading the database.
    if (!compiled.decoding || compiled.deviceVersion != device->second.version
        || compiled.controllerVersion != controller->second.version) {
        // The versions are noted only after Compile returns, so if it throws they still mismatch
        // and the next call compiles again.
        compiled.decoding = Compile(controllerId, bindKey);
        compiled.deviceVersion = device->second.version;
        compiled.controllerVersion = controller->second.version;
    }
    theLast.key = deviceKey;
    theLast.generation = theGeneration;
    theLast.storeRevision = storeRevision;
    theLast.decoding = compiled.decoding;
    return compiled.decoding;
}

// An entry in the device part wins even when its text is empty. With an empty bind key both
// look-ups address the controller part, which is how DeriveFromDescriptors asks for a
// controller-wide value.
QString ControllerSettings::GetControllerSetting(const QString& controllerId, const QString& bindKey,
                                                 const QString& name) const
{
    const auto device = theControllerSettings.find(PairKey(controllerId, bindKey));
    if (device != theControllerSettings.end()) {
        const auto found = device->second.texts.find(name);
        if (found != device->second.texts.end())
            return found->second;
    }
    const auto controller = theControllerSettings.find(PairKey(controllerId, QString()));
    if (controller != theControllerSettings.end())
        return Value(controller->second.texts, name);
    return QString();
}

QByteArray ControllerSettings::LegacyControllerSetting(const QString& controllerId, const QString& name) const
{
    const auto controller = theLegacyControllerSettings.find(controllerId);
    if (controller == theLegacyControllerSettings.end())
        return QByteArray();
    const auto found = controller->second.find(name);
    return found == controller->second.end() ? QByteArray() : found->second;
}

QByteArray ControllerSettings::LegacyBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 3 + 1);
    // The step of 3 skips the separator without looking at it. "FF 0F 00" has 8 characters, so at
    // takes 0, 3 and 6 and three bytes result; a trailing separator adds none.
    for (int at = 0; at < text.size(); at += 3) {
        bool ok = false;
        const int value = text.mid(at, 2).toInt(&ok, 16);
        bytes.append(static_cast<char>(ok ? value & 0xFF : 0));
    }
    return bytes;
}

void ControllerSettings::DeriveReportKeys(Texts& texts, int n, const HIDParser2& parser,
                                          const HIDParser2::hidmetrics& report)
{
    // Stored settings can replace these only for names also in kOverrideNames; "interface" and
    // "packet_touching_mask" are not there and keep the derived value.
    auto set = [&](const char* name, qint64 value) { texts[SlotKey(n, name)] = QString::number(value); };
    set("report_id", report.reportId);
    // Exactly one contact per report gives "s", any other count "p", and "h" replaces "p" when
    // maxContacts exceeds a per-report count of 2 or more. With 2 per report, maxContacts 10 gives
    // "h" and maxContacts 2 gives "p". Testing for at least 2 first keeps a negative count out of
    // the unsigned comparison.
    QString mode = report.contactsPerReport == 1 ? QStringLiteral("s") : QStringLiteral("p");
    if (report.contactsPerReport >= 2 && parser.maxContacts > static_cast<quint32>(report.contactsPerReport))
        mode = QStringLiteral("h");
    texts[SlotKey(n, "mode")] = mode;
    const bool mouse = report.collectionPage == 0x01 && report.collectionUsage == 0x02;
    set("digitiser_type", mouse ? 4 : report.collectionUsage);
    set("contacts_per_report", report.contactsPerReport);
    set("packet_length", report.packetLength);
    set("interface", parser.interfaceNumber);
    set("contact_report_length", report.contactReportLength);
    set("packet_x_start", report.xStart);
    set("packet_x_bits", report.xBits);
    set("packet_y_start", report.yStart);
    set("packet_y_bits", report.yBits);
    set("packet_z_start", report.zStart);
    set("packet_z_bits", report.zBits);
    set("packet_st_start", report.stylusStart);
    set("packet_st_bits", report.stylusBits);
    set("max_z", report.maxZ);
    set("tip_switch_bit", report.tipSwitchPos);
    set("barrel_switch_bit", report.barrelSwitchPos);
    set("eraser_bit", report.eraserSwitchPos);
    set("invert_bit", report.invertSwitchPos);
    set("in_range_bit", report.inRangePos);
    set("first_contact_position", report.contactStartPosition);
    set("packet_touching_mask", 1);
    set("packet_count_position", report.contactCountPosition);
}

void ControllerSettings::Rebuild(const QString& controllerId, const QString& bindKey)
{
    EVKLog(EVKLog::Trc) << "GetControllerSettings() active";
    // Taken first: a descriptor stored while this rebuild reads the store rebuilds again.
    const quint64 storeRevision = theStore.StoreRevision();
    const quint64 descriptors = DescriptorRevision(bindKey);
    // The controller rows are all read before the cached part is touched, so a database error here
    // leaves the previous texts in place.
    Texts stored;
    for (const char* key : kControllerKeys)
        stored[QLatin1String(key)] = Settings::GetControllerSetting(theSql, controllerId, QLatin1String(key));
    Part& controller = theControllerSettings[PairKey(controllerId, QString())];
    for (const auto& [name, value] : stored)
        controller.texts[name] = value;
    ++controller.version;

    auto& legacy = theLegacyControllerSettings[controllerId];
    for (const char* key : kLegacyKeys)
        legacy[QLatin1String(key)] = LegacyBytes(Settings::GetControllerSetting(theSql, controllerId, QLatin1String(key)));

    const int manualReportId = Value(stored, QStringLiteral("hid.manual_report_id")).toInt();
    const bool automatic = Value(stored, QStringLiteral("hid.is_auto")).toInt() != 0;

    // A new part starts with builtAt 0 while theGeneration starts at 1, so one left behind by a
    // rebuild that threw is never taken for current.
    Part& device = theControllerSettings[PairKey(controllerId, bindKey)];
    int slotCount = 0;
    if (automatic) {
        slotCount = DeriveFromDescriptors(controllerId, bindKey, manualReportId, device.texts);
        device.texts[QStringLiteral("hid.number_reportids")] = QString::number(slotCount);
    } else {
        slotCount = SlotCount(Value(stored, QStringLiteral("hid.number_reportids")));
    }
    ReadOverrides(controllerId, slotCount, manualReportId != 0, device.texts);

    // Stored controller-wide values win over derived ones: a stored "hid.number_reportids"
    // replaces the derived count.
    for (const auto& [name, value] : stored) {
        if (!value.isEmpty())
            device.texts[name] = value;
    }
    ++device.version;
    // When the generation goes from 1 to 2, the first pair to ask rebuilds and marks the shared id
    // fresh; another pair still has builtAt 1 and so is known to need its own rebuild.
    device.builtAt = theGeneration;
    device.descriptors = descriptors;
    device.storeSeen = storeRevision;
    // Comes last, so that an exception further up leaves a stale id stale and the next call
    // advances the generation and rebuilds.
    Settings::SetCollectionIdFresh(theCollectionId);
}

quint64 ControllerSettings::DescriptorRevision(const QString& bindKey) const
{
    // A move of either revision changes the sum as long as revisions only grow; numbers that could
    // fall might cancel out and hide a change.
    return theStore.Revision(bindKey) + theStore.Revision(QStringLiteral("virtual"));
}

bool ControllerSettings::DescriptorsChanged(Part& device, const QString& bindKey) const
{
    const quint64 storeRevision = theStore.StoreRevision();
    if (device.storeSeen == storeRevision)
        return false;
    // Another device's descriptor also moves the store revision, say from 7 to 8. This device's
    // own sum is then unchanged, and storeSeen becomes 8 so that the next packet needs one
    // comparison. On a real change storeSeen is left alone: the rebuild sets it, and if that
    // throws the test fires again.
    if (device.descriptors != DescriptorRevision(bindKey))
        return true;
    device.storeSeen = storeRevision;
    return false;
}

int ControllerSettings::DeriveFromDescriptors(const QString& controllerId, const QString& bindKey, int manualReportId,
                                              Texts& device)
{
    EVKLog(EVKLog::Trc) << "hid.is_auto";
    const bool detectChange =
        GetControllerSetting(controllerId, QString(), QStringLiteral("hid.detect_hidrd_change")).toInt() != 0;
    // Slot 0 is kept for the manual report, and the others are numbered on through all matching
    // descriptors. With manual id 5 and reports 1, 5 and 7, report 1 takes slot 1, 5 is skipped, 7
    // takes slot 2, and the returned count is 3, slot 0 included.
    int slot = manualReportId != 0 ? 1 : 0;
    bool rangePending = false;
    const HidDescriptorStore::Map descriptors = theStore.GetHidReportDescriptors();
    for (const auto& [key, entry] : descriptors) {
        if (key.first != bindKey && key.first != QLatin1String("virtual"))
            continue;
        const HIDParser2& parser = entry.first;
        for (const int reportId : parser.SuppportedReports()) {
            if (manualReportId != 0 && reportId == manualReportId)
                continue;
            if (slot >= static_cast<int>(DeviceDecoding::kMaxReportSlots)) {
                EVKLog(EVKLog::Err) << "HID error: more than " << DeviceDecoding::kMaxReportSlots << " reports for " << bindKey;
                return slot;
            }
            const HIDParser2::hidmetrics report = parser.metrics.value(reportId);
            DeriveReportKeys(device, slot, parser, report);
            DescriptorChangeCheck::Run(theSql, controllerId, key.second, parser.digest, report,
                                       DescriptorChangeCheck::GivesRange(parser, reportId), detectChange, rangePending);
            ++slot;
        }
    }
    return slot;
}

void ControllerSettings::ReadOverrides(const QString& controllerId, int slotCount, bool manual, Texts& device)
{
    // In manual mode only slot 0 takes stored values: a slotCount of 3 reads one slot, and a count
    // of 0 reads none.
    const int read = manual ? qMin(slotCount, 1) : slotCount;
    for (const char* name : kOverrideNames) {
        for (int n = 0; n < read; ++n) {
            const QString key = SlotKey(n, name);
            const QString value = Settings::GetControllerSetting(theSql, controllerId, key);
            if (!value.isEmpty())
                device[key] = value;
        }
    }
}

std::shared_ptr<const DeviceDecoding> ControllerSettings::Compile(const QString& controllerId, const QString& bindKey)
{
    // Both callbacks read the cached maps, not the database. The result is shared and const, so a
    // caller still holding the previous decoding keeps it intact when the cache entry is replaced.
    auto decoding = std::make_shared<DeviceDecoding>(DeviceDecoding::Compile(
        [&](const QString& name) { return GetControllerSetting(controllerId, bindKey, name); },
        [&](const QString& name) { return LegacyControllerSetting(controllerId, name); }));
    return decoding;
}
