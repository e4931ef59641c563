#include "vorn/usb/packetdecoder.h"

#include "vorn/dataevent.h"
#include "vorn/usb/decoderoutput.h"

#include "evk/evkcommon/evkassert.h"
#include "evk/evkcommon/evkprimarythread.h"

#include <cstring>

PacketDecoder::PacketDecoder(EVKSql& sql, const HidDescriptorStore& store, DecoderOutput& output)
    : theOutput(output)
    , theSettings(sql, store)
    , theHid(output)
    , theLegacy(output)
{
}

void PacketDecoder::DataSink(DataEvent& event)
{
    EVK_ASSERT(EVKIsPrimaryThread());
    // Held for the whole packet: a rebuild while the contacts go out must not pull the layout
    // from under the decoder.
    const std::shared_ptr<const DeviceDecoding> decoding = theSettings.GetControllerSettings(event.controllerId, event.bindKey);
    if (event.packet.size() <= kRawEventMaxBytes)
        PostRawRecord(event);
    if (!theLegacy.ProtocolPreprocess(event, *decoding))
        return;
    if (decoding->isHid)
        theHid.DataSinkHID(event, *decoding);
    else
        theLegacy.DataSinkUSB(event, *decoding);
}

void PacketDecoder::PostRawRecord(const DataEvent& event)
{
    _PointerEvent record;
    std::memset(&record, 0, sizeof record);
    record.hDevice = static_cast<uint8_t>(theOutput.DeviceHandle(event.bindKey).toUInt());
    record.type = _EventTypeRaw;
    record.length = static_cast<uint64_t>(event.packet.size());
    std::memcpy(record._pe._rawEvent.data, event.packet.constData(), static_cast<size_t>(event.packet.size()));
    theOutput.PostRawRecord(record);
}
