/*
 * Joins packets into whole input reports and sends a touch event for each contact it decodes from
 * them. DataSinkHID matches the packet against the slots of its interface, collects bytes up to
 * the slot's packet length, works out the number of contacts and hands the non-empty ones to
 * ProcessHidContactReport. That method fills the event and records in ReportState which contacts
 * touch and which were seen. At the end of a frame ParallelEpilog compares the two records and
 * sends the missing lifts.
 */
#include "vorn/usb/hidcontactdecoder.h"

#include "vorn/dataevent.h"
#include "vorn/usb/decoderoutput.h"
#include "vorn/usb/packetidentity.h"

#include "evk/evkcommon/evklog.h"

#include <algorithm>

namespace {
// A contact report: bytes outside it read as 0.
struct Contact
{
    const char* bytes;
    qint64 size;

    quint32 Byte(qint64 at) const { return at >= 0 && at < size ? static_cast<quint8>(bytes[at]) : 0; }

    // A byte-aligned little-endian field of bits / 8 bytes; what lies past 32 bits is lost.
    quint32 Aligned(qint32 start, qint32 bits) const
    {
        if (bits <= 0)
            return 0;
        const qint64 first = start / 8;
        const int count = std::min(bits / 8, 4);
        // Start 16 and 16 bits over bytes 2 and 3 holding 0x34 0x12 give 0x1234, or 4660. Nothing
        // is sign-extended: 0xFFFF in 16 bits is 65535.
        quint32 value = 0;
        for (int i = 0; i < count; ++i)
            value |= Byte(first + i) << (8 * i);
        return value;
    }

    // A field of at most 16 bits at any bit position: its first byte, and the next one when it
    // is wider than 8 bits.
    quint32 Small(qint32 start, qint32 bits) const
    {
        if (start < 0 || bits <= 0)
            return 0;
        quint32 value = Byte(start / 8);
        if (bits >= 9)
            value |= Byte(start / 8 + 1) << 8;
        value >>= start % 8;
        // With start 8, 10 bits and the bytes 0x2C 0x01, 0x012C is masked by 0x3FF to 300. The
        // fixed mask avoids an undefined shift for widths of 32 and more.
        return value & (bits >= 16 ? 0xFFFFu : (1u << bits) - 1);
    }

    quint8 Bit(qint32 position) const { return position >= 0 ? (Byte(position / 8) >> (position % 8)) & 1 : 0; }
};
}

void HidContactDecoder::FlatSet::insert(quint32 value)
{
    const auto at = std::lower_bound(items.begin(), items.end(), value);
    if (at == items.end() || *at != value)
        items.insert(at, value);
}

bool HidContactDecoder::FlatSet::contains(quint32 value) const
{
    return std::binary_search(items.begin(), items.end(), value);
}

HidContactDecoder::HidContactDecoder(DecoderOutput& output)
    : theOutput(output)
{
}

bool HidContactDecoder::CheckByteAligned(int value, const QString& name)
{
    if ((value & 7) == 0)
        return true;
    EVKLog(EVKLog::Err) << "HID error: value " << name << " is not byte aligned";
    return false;
}

void HidContactDecoder::DataSinkHID(DataEvent& event, const DeviceDecoding& decoding)
{
    if (decoding.reportSlots.empty())
        return;
    const PacketIdentity identity(event);
    SourceState& source = theSources[std::make_pair(event.bindKey, event.location)];
    for (int n = 0; n < static_cast<int>(decoding.reportSlots.size()); ++n) {
        const HidReportSlot& slot = decoding.reportSlots[n];
        if (slot.interfaceNumber != identity.interfaceNumber)
            continue;
        QByteArray& assembled = source.partial[identity.interfaceNumber];
        // A report's id stands only in its first packet. For id 5, a packet starting with 5 opens
        // a report; the next one starts with plain data and is accepted because the assembled
        // bytes begin with 5.
        const bool accepted = slot.reportId == 0
                              || (!assembled.isEmpty() && static_cast<quint8>(assembled.at(0)) == slot.reportId)
                              || (!identity.packet.isEmpty() && static_cast<quint8>(identity.packet.at(0)) == slot.reportId);
        if (!accepted)
            continue;
        identity.Restore(event);
        event.reportIndex = n;
        event.reportId = slot.reportId;
        event.digitiserType = slot.digitiserType;
        // A report in one packet, the usual case, is shared rather than copied.
        if (assembled.isEmpty())
            assembled = identity.packet;
        else
            assembled.append(identity.packet);

        if (assembled.size() > kMaxAssembledReport) {
            EVKLog(EVKLog::Err) << "HID error: report " << slot.reportId << " assembled to " << assembled.size()
                                << " bytes without completing; dropped";
            assembled.clear();
            continue;
        }
        if (slot.mode == 0) {
            // Such a report never completes: keep nothing of it.
            EVKLog(EVKLog::Err) << "HID error: mode " << slot.modeText << " not recognised";
            assembled.clear();
            continue;
        }
        // A short report waits for further packets. A longer one is decoded whole, not cut to
        // packetLength.
        if (assembled.size() < slot.packetLength)
            continue;

        // The latch belongs to the source, not the slot: once one report has announced too many
        // contacts, later reports of that source are treated as hybrid even if their slot says
        // parallel or serial.
        char mode = source.hybridLatched ? 'h' : slot.mode;
        if (slot.countPosition < 1 && mode == 'p')
            mode = 's';
        if (slot.contactReportLength < 1) {
            EVKLog(EVKLog::Err) << "HID error: expected a contact_report_length value";
            assembled.clear();
            return;
        }
        // The report leaves the assembly before its contacts go out, so that nothing a receiver
        // does can change the bytes being decoded.
        const QByteArray report = assembled;
        assembled.clear();

        ReportState& state = source.reports[slot.reportId];
        int count = 0;
        // A position of -1 decodes every place in the report, whatever the mode. A count byte is
        // read as signed, so 0x80 and above is negative and yields no contacts.
        if (slot.countPosition == -1)
            count = slot.contactsPerReport;
        else if (mode == 'p' || mode == 'h')
            count = slot.countPosition >= 0 && slot.countPosition < report.size()
                        ? static_cast<qint8>(report.at(slot.countPosition))
                        : 0;
        else
            count = 1;
        // A count of 5 with 2 contacts per report decodes 2 and leaves 3. The next report of the
        // frame has count 0 and takes 2, leaving 1; another with count 0 takes the last, and with
        // 0 left the epilogue may run.
        if (count > slot.contactsPerReport) {
            source.hybridLatched = true;
            mode = 'h';
            state.hybridRemaining = count - slot.contactsPerReport;
            count = slot.contactsPerReport;
        }
        if (count == 0 && mode == 'h') {
            count = std::min(state.hybridRemaining, slot.contactsPerReport);
            state.hybridRemaining -= count;
        }

        const ReportContext context{&slot, &state};
        // firstContactPosition is in bits, contactReportLength in bytes. With 8 and 6, contacts
        // start at bytes 1, 7 and 13; the slot's field positions count bits from the contact's own
        // start.
        const qint64 first = slot.firstContactPosition / 8;
        for (qint64 k = 0; k < count; ++k) {
            // Contacts past the report's end would all be empty.
            const qint64 start = first + k * slot.contactReportLength;
            if (start >= report.size())
                break;
            const qint64 from = std::max<qint64>(start, 0);
            const qint64 to = std::min<qint64>(start + slot.contactReportLength, report.size());
            if (to <= from)
                continue;
            const char* bytes = report.constData() + from;
            // An all-zero place is taken as unused. It is not marked as seen, so a contact that
            // was touching and now leaves only zeros gets its lift from the epilogue.
            if (std::all_of(bytes, bytes + (to - from), [](char byte) { return byte == 0; }))
                continue;
            identity.Restore(event);
            event.reportIndex = n;
            event.reportId = slot.reportId;
            event.digitiserType = slot.digitiserType;
            ProcessHidContactReport(event, context, bytes, static_cast<int>(to - from));
        }

        // A serial report shows one contact and says nothing of the others, so an epilogue there
        // would lift contacts still touching. A hybrid frame must first have delivered all its
        // parts.
        if ((mode == 'p' || (mode == 'h' && state.hybridRemaining == 0)) && decoding.parallelEpilog) {
            identity.Restore(event);
            event.reportIndex = n;
            event.reportId = slot.reportId;
            event.digitiserType = slot.digitiserType;
            ParallelEpilog(event, state);
        }
    }
}

void HidContactDecoder::ProcessHidContactReport(DataEvent& event, const ReportContext& context, const char* bytes,
                                                int size)
{
    const HidReportSlot& slot = *context.slot;
    // Checked before the event or the tracking is changed, so a misaligned layout drops the
    // contact and leaves both as they were.
    if (!CheckByteAligned(slot.xStart, QStringLiteral("x_start")) || !CheckByteAligned(slot.yStart, QStringLiteral("y_start"))
        || !CheckByteAligned(slot.xBits, QStringLiteral("x_bits")) || !CheckByteAligned(slot.yBits, QStringLiteral("y_bits")))
        return;

    const Contact contact{bytes, size};
    event.rawX = static_cast<qint32>(contact.Aligned(slot.xStart, slot.xBits));
    event.rawY = static_cast<qint32>(contact.Aligned(slot.yStart, slot.yBits));
    event.rawZ = contact.Small(slot.zStart, slot.zBits);
    event.stylus = contact.Small(slot.stStart, slot.stBits);
    event.contactStatus = 0;
    event.statusValid = 0;
    event.zValid = slot.zStart >= 0 ? 1 : 0;
    event.stylusValid = slot.stStart >= 0 ? 1 : 0;

    if (event.digitiserType == _DigitiserTypeTouch) {
        // Touch: a layout without a tip switch reports touching; pen bits are not read.
        if (slot.tipSwitchBit >= 0) {
            event.statusValid |= DataEvent::kTip;
            event.contactStatus |= contact.Bit(slot.tipSwitchBit) ? DataEvent::kTip : 0;
        } else {
            // statusValid stays clear for the tip, which marks the touch as assumed rather than
            // read.
            event.contactStatus |= DataEvent::kTip;
        }
        if (slot.inRangeBit >= 0) {
            event.statusValid |= DataEvent::kInRange;
            event.contactStatus |= contact.Bit(slot.inRangeBit) ? DataEvent::kInRange : 0;
        }
    } else {
        // Other digitiser types get no such default: without a tip switch their events show no
        // touch.
        const std::pair<qint32, quint8> bits[] = {{slot.tipSwitchBit, DataEvent::kTip},
                                                  {slot.barrelSwitchBit, DataEvent::kBarrel},
                                                  {slot.eraserBit, DataEvent::kEraser},
                                                  {slot.inRangeBit, DataEvent::kInRange},
                                                  {slot.invertBit, DataEvent::kInvert}};
        for (const auto& [position, bit] : bits) {
            if (position >= 0) {
                event.statusValid |= bit;
                event.contactStatus |= contact.Bit(position) ? bit : 0;
            }
        }
    }

    // A pen out of range is passed on but not tracked: it keeps its last position for the lift.
    if (!(slot.inRangeBit >= 0 && !(event.contactStatus & DataEvent::kInRange))) {
        ReportState& state = *context.state;
        // Erasing on a reported lift keeps the epilogue from sending a second one. A contact out
        // of range skips this block and is not marked as seen, so the epilogue, if it runs, lifts
        // it at its last touching position.
        if (event.contactStatus & DataEvent::kTip)
            state.positions[event.stylus] = std::make_pair(event.rawX, event.rawY);
        else
            state.positions.erase(event.stylus);
        state.seen.insert(event.stylus);
    }
    theOutput.TouchReport(event);
}

void HidContactDecoder::ParallelEpilog(DataEvent& event, ReportState& state)
{
    // If 1 and 2 were touching and the frame showed 1 and 3, only 2 is lifted. Both records are
    // settled before the first lift goes out, and lifts follow ascending contact numbers.
    std::vector<std::pair<quint32, std::pair<qint32, qint32>>> vanished;
    for (auto it = state.positions.begin(); it != state.positions.end();) {
        if (state.seen.contains(it->first)) {
            ++it;
            continue;
        }
        vanished.push_back(*it);
        it = state.positions.erase(it);
    }
    state.seen.items.clear();
    for (const auto& [stylus, position] : vanished) {
        DataEvent lift(event);
        lift.rawX = position.first;
        lift.rawY = position.second;
        lift.rawZ = 0;
        lift.stylus = stylus;
        lift.contactStatus = 0;
        theOutput.TouchReport(lift);
    }
}
