/*
 * Turns a controller's stored text settings into the numbers, flags and byte masks that the packet
 * decoders read. Compile asks the setting callback for each name, builds the HID slots through
 * CompileSlot, and then fills the single legacy layout whether or not the device is HID. The slots
 * keep the order of their setting numbers, because HidContactDecoder reports a slot's place in the
 * list as the event's reportIndex.
 */
#include "vorn/usb/devicedecoding.h"

#include "evk/evkcommon/evklog.h"

namespace {
// SlotKey("mode", 2) gives "hid.2.mode"; slots are numbered from 0.
QString SlotKey(const char* name, unsigned n)
{
    return QStringLiteral("hid.") + QString::number(n) + QLatin1Char('.') + QLatin1String(name);
}

// The match is exact and case-sensitive, so "P" or an empty text gives 0. Such a slot is still
// compiled; HidContactDecoder then drops its reports with an error line that shows modeText.
char ModeOf(const QString& text)
{
    if (text == QLatin1String("p"))
        return 'p';
    if (text == QLatin1String("s"))
        return 's';
    if (text == QLatin1String("h"))
        return 'h';
    return 0;
}

HidReportSlot CompileSlot(const DeviceDecoding::Lookup& setting, unsigned n)
{
    auto number = [&](const char* name) { return setting(SlotKey(name, n)).toInt(); };
    HidReportSlot slot;
    // Keeps the low byte: 257 becomes 1, and 256 becomes 0, which accepts any packet of the
    // interface.
    slot.reportId = static_cast<quint8>(number("report_id") & 0xFF);
    slot.digitiserType = number("digitiser_type");
    slot.interfaceNumber = number("interface");
    slot.modeText = setting(SlotKey("mode", n));
    slot.mode = ModeOf(slot.modeText);
    slot.packetLength = number("packet_length");
    slot.contactReportLength = number("contact_report_length");
    slot.countPosition = number("packet_count_position");
    slot.firstContactPosition = number("first_contact_position");
    slot.contactsPerReport = number("contacts_per_report");
    slot.xStart = number("packet_x_start");
    slot.xBits = number("packet_x_bits");
    slot.yStart = number("packet_y_start");
    slot.yBits = number("packet_y_bits");
    slot.zStart = number("packet_z_start");
    slot.zBits = number("packet_z_bits");
    slot.stStart = number("packet_st_start");
    slot.stBits = number("packet_st_bits");
    // A missing bit setting becomes 0 and so names the lowest bit of the contact's first byte.
    // Only a negative number tells the decoder that the layout lacks the switch.
    slot.tipSwitchBit = number("tip_switch_bit");
    slot.barrelSwitchBit = number("barrel_switch_bit");
    slot.eraserBit = number("eraser_bit");
    slot.invertBit = number("invert_bit");
    slot.inRangeBit = number("in_range_bit");
    return slot;
}
}

DeviceDecoding DeviceDecoding::Compile(const Lookup& setting, const std::function<QByteArray(const QString&)>& legacyBytes)
{
    DeviceDecoding decoding;
    decoding.isHid = setting(QStringLiteral("hid.is_hid")) == QLatin1String("1");
    decoding.preprocessor = setting(QStringLiteral("protocol.preprocessor"));
    decoding.parallelEpilog = setting(QStringLiteral("hid.parallel_epilog")).toUInt() != 0;

    // Text such as "-1" does not parse as unsigned and gives 0 slots, with which DataSinkHID
    // returns at once.
    unsigned slotCount = setting(QStringLiteral("hid.number_reportids")).toUInt();
    if (slotCount > kMaxReportSlots) {
        EVKLog(EVKLog::Err) << "HID error: hid.number_reportids " << slotCount << " is more than " << kMaxReportSlots
                            << "; the others are not decoded";
        slotCount = kMaxReportSlots;
    }
    decoding.reportSlots.reserve(slotCount);
    for (unsigned n = 0; n < slotCount; ++n)
        decoding.reportSlots.push_back(CompileSlot(setting, n));

    LegacyLayout& legacy = decoding.legacy;
    legacy.packetLength = setting(QStringLiteral("legacy.packet_length")).toInt();
    legacy.ascii = setting(QStringLiteral("legacy.asciimode")).toInt() != 0;
    legacy.hex = setting(QStringLiteral("legacy.hexmode")).toInt() != 0;
    legacy.zeroMask = legacyBytes(QStringLiteral("legacy.0mask"));
    legacy.oneMask = legacyBytes(QStringLiteral("legacy.1mask"));
    legacy.invertMask = legacyBytes(QStringLiteral("legacy.invertmask"));
    legacy.xShift = legacyBytes(QStringLiteral("legacy.xshift"));
    legacy.xMask = legacyBytes(QStringLiteral("legacy.xmask"));
    legacy.yShift = legacyBytes(QStringLiteral("legacy.yshift"));
    legacy.yMask = legacyBytes(QStringLiteral("legacy.ymask"));
    legacy.tipShift = legacyBytes(QStringLiteral("legacy.tipshift"));
    legacy.tipMask = legacyBytes(QStringLiteral("legacy.tipmask"));
    legacy.stShift = legacyBytes(QStringLiteral("legacy.stshift"));
    legacy.stMask = legacyBytes(QStringLiteral("legacy.stmask"));
    return decoding;
}
