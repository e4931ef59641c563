/*
 * Decodes raw packets into touch events by the masks and shifts of a LegacyLayout.
 * ProtocolPreprocess can first replace a controller's own format by a plain 7-byte packet; its
 * result tells whether event.packet is ready to decode. DataSinkUSB frames the bytes by the set
 * length, InStep checks each frame, and Decode extracts the fields with LegacyShift and sends the
 * event. Leftover bytes are held by bind key between calls, separately for the two stages.
 */
#include "vorn/usb/legacydecoder.h"

#include "vorn/dataevent.h"
#include "vorn/usb/decoderoutput.h"
#include "vorn/usb/packetidentity.h"

#include "evk/evkcommon/evklog.h"

#include <QDebug>

namespace {
quint8 ByteAt(const QByteArray& bytes, int at)
{
    // Bytes past the end count as 0, so in InStep a short packet passes the zero mask there but
    // fails any bit set in the one mask.
    return at < bytes.size() ? static_cast<quint8>(bytes.at(at)) : 0;
}

QByteArray EloPacket(bool touch, const char* x, const char* y)
{
    QByteArray packet(7, '\0');
    packet[0] = 0x01;
    packet[1] = touch ? 0x05 : 0x04;
    packet[2] = static_cast<char>(0xF0);
    if (touch) {
        packet[3] = x[0];
        packet[4] = x[1];
        packet[5] = y[0];
        packet[6] = y[1];
    }
    return packet;
}

// One report kind of the ELO2515 stream: its first byte, its length, a test of byte 4, and
// where x and y are (no y: a report without a touch; negative: nothing is decoded).
struct EloReport
{
    quint8 first;
    int length;
    int byte4;  // -1: any; -2: bit 0 set
    int x;
    int y;
};

// The first matching row wins. Where rows share a first byte, byte 4 decides where y lies: after
// 0x11, y is at 10 when byte 4 is 1 and at 14 when it is 2.
const EloReport kEloReports[] = {
    {0x05, 6, -1, 0, 0},      // no touch
    {0x09, 10, -1, -1, -1},   // consumed, not decoded
    {0x0D, 14, -2, 5, 10},
    {0x11, 18, 1, 5, 10},
    {0x11, 18, 2, 5, 14},
    {0x15, 22, 2, 5, 14},
    {0x15, 22, 3, 5, 18},
};
// Has to equal the largest length in the table, or the search would give up on a report still
// arriving.
const int kEloLongest = 22;
}

LegacyDecoder::LegacyDecoder(DecoderOutput& output)
    : theOutput(output)
{
}

bool LegacyDecoder::ProtocolPreprocess(DataEvent& event, const DeviceDecoding& decoding)
{
    if (decoding.preprocessor.isEmpty())
        return true;
    if (decoding.preprocessor == QLatin1String("ELO2515"))
        return ProtocolPreprocessELO2515(event);
    // Remembers the last unknown name, so that its error is logged once and not for every packet;
    // a different unknown name logs again.
    if (decoding.preprocessor != theUnknownPreprocessor) {
        EVKLog(EVKLog::Err) << "Unknown protocol.preprocessor " << decoding.preprocessor << "; its packets are not decoded";
        theUnknownPreprocessor = decoding.preprocessor;
    }
    return false;
}

bool LegacyDecoder::ProtocolPreprocessELO2515(DataEvent& event)
{
    QByteArray& pending = theEloPending[event.bindKey];
    const QByteArray buffer = pending + event.packet;
    // Walks the buffer by an offset: dropping a byte at a time from its front would copy it each
    // time.
    for (int at = 0;; ++at) {
        const int n = buffer.size() - at;
        qDebug() << "ELO2515 pending" << (at == 0 ? pending.size() : 0) << "buffer" << n
                 << buffer.mid(at, kEloLongest).toHex(' ');
        if (at == 0)
            pending.clear();
        const char* b = buffer.constData() + at;
        for (const EloReport& kind : kEloReports) {
            // The length test comes first: it guarantees that b[0] and b[4] exist, as no row is
            // shorter than 6.
            if (n < kind.length || static_cast<quint8>(b[0]) != kind.first)
                continue;
            if (kind.byte4 == -2 && !(b[4] & 1))
                continue;
            if (kind.byte4 >= 0 && static_cast<quint8>(b[4]) != kind.byte4)
                continue;
            // One call yields at most one packet. Bytes after it, even a complete report, wait for
            // the next call; bytes before it are dropped.
            pending = buffer.mid(at + kind.length);
            if (pending.size() > kMaxEloPending) {
                EVKLog(EVKLog::Err) << "ELO2515: " << pending.size() - kMaxEloPending << " pending bytes of " << event.bindKey
                                    << " dropped";
                pending.remove(0, pending.size() - kMaxEloPending);
            }
            if (kind.x < 0)
                return false;
            event.packet = EloPacket(kind.y > 0, b + kind.x, b + kind.y);
            return true;
        }
        // Below 22 bytes a longer report may still be arriving, so the rest is kept. With 22 or
        // more and no match, no report starts here: 25 bytes that match at no offset lose 4 and
        // keep 21.
        if (n < kEloLongest) {
            pending = buffer.mid(at);
            return false;
        }
    }
}

qint32 LegacyDecoder::LegacyShift(const QByteArray& packet, const QByteArray& shift, const QByteArray& mask, bool ascii,
                                  bool hex)
{
    quint32 result = 0;
    QByteArray digits;
    for (int i = 0; i < shift.size() && i < packet.size(); ++i) {
        const quint8 s = static_cast<quint8>(shift.at(i));
        if (s == 0xFF)
            continue;
        if (s >= 32) {
            EVKLog(EVKLog::Err) << "Error in LegacyShift() byteShift=" << 3 - s / 8;
            break;
        }
        quint8 b = static_cast<quint8>(packet.at(i));
        if (ascii || hex)
            digits.append(static_cast<char>(b));
        if (i < mask.size())
            b &= static_cast<quint8>(mask.at(i));
        // Puts the byte at the top of 32 bits and moves it down by s: shifts 16 and 24 over the
        // bytes 0x12 0x34 give 0x1234, or 4660. A shift of 0xFF leaves its byte out.
        result |= (static_cast<quint32>(b) << 24) >> s;
    }
    if (ascii || hex) {
        bool ok = false;
        // The digits are the unmasked bytes, and their value replaces the shifted result. hex wins
        // over ascii; in base 0 the prefix chooses the base, so 0x10 is 16. Text that is not a
        // number gives 0.
        const int value = digits.toInt(&ok, hex ? 16 : 0);
        return ok ? value : 0;
    }
    return static_cast<qint32>(result);
}

bool LegacyDecoder::InStep(const QByteArray& data, const LegacyLayout& legacy) const
{
    for (int i = 0; i < legacy.zeroMask.size(); ++i) {
        if (ByteAt(data, i) & static_cast<quint8>(legacy.zeroMask.at(i)))
            return false;
    }
    for (int i = 0; i < legacy.oneMask.size(); ++i) {
        const quint8 mask = static_cast<quint8>(legacy.oneMask.at(i));
        if ((ByteAt(data, i) & mask) != mask)
            return false;
    }
    return true;
}

void LegacyDecoder::DataSinkUSB(DataEvent& event, const DeviceDecoding& decoding)
{
    const LegacyLayout& legacy = decoding.legacy;
    event.reportId = 0;
    const int length = legacy.packetLength;
    if (length == 0) {
        if (InStep(event.packet, legacy))
            Decode(event, event.packet, legacy);
        return;
    }
    if (length < 0 || length > DeviceDecoding::kMaxLegacyPacketLength) {
        EVKLog(EVKLog::Err) << "Legacy error: legacy.packet_length " << length << " is out of range";
        return;
    }

    const PacketIdentity identity(event);
    QByteArray& pending = thePending[identity.bindKey];
    pending.append(event.packet);
    while (pending.size() >= length) {
        const QByteArray data = pending.left(length);
        pending.remove(0, length);
        // Tested on the bytes as received, before Decode applies the invert mask.
        if (!InStep(data, legacy)) {
            // Framing resumes one byte later, so repeated failures walk every alignment.
            if (!pending.isEmpty())
                pending.remove(0, 1);
            continue;
        }
        identity.Restore(event);
        Decode(event, data, legacy);
    }
}

void LegacyDecoder::Decode(DataEvent& event, QByteArray data, const LegacyLayout& legacy)
{
    // A mask longer than the data extends it with zeros before inverting, so the shifts can read
    // the added bytes too.
    for (int i = 0; i < legacy.invertMask.size(); ++i) {
        if (i >= data.size())
            data.append(QByteArray(i + 1 - data.size(), '\0'));
        data[i] = static_cast<char>(data.at(i) ^ legacy.invertMask.at(i));
    }
    event.reportId = 0;
    event.reportIndex = 0;
    event.rawX = LegacyShift(data, legacy.xShift, legacy.xMask, legacy.ascii, legacy.hex);
    event.rawY = LegacyShift(data, legacy.yShift, legacy.yMask, legacy.ascii, legacy.hex);
    const qint32 tip = LegacyShift(data, legacy.tipShift, legacy.tipMask, false, false);
    event.rawZ = 0;
    event.stylus = static_cast<quint32>(LegacyShift(data, legacy.stShift, legacy.stMask, false, false));
    event.digitiserType = _DigitiserTypeTouch;
    event.statusValid = DataEvent::kTip;
    event.stylusValid = 0;
    event.zValid = 0;
    // Without a tip shift every decoded packet counts as touching. Tip and contact number are read
    // as binary even in ascii or hex mode.
    event.contactStatus = legacy.tipShift.isEmpty() || tip != 0 ? DataEvent::kTip : 0;
    theOutput.TouchReport(event);
}
