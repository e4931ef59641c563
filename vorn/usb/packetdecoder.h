#pragma once

// The decoding side of the USB data source, for every packet on the primary thread: makes the
// device's decoding settings current, sends packets of at most 64 bytes to the raw-data
// clients as they came from the device, runs the protocol preprocessor and hands the packet to
// the HID or the legacy decoder.

#include "vorn/usb/controllersettings.h"
#include "vorn/usb/hidcontactdecoder.h"
#include "vorn/usb/legacydecoder.h"

class DataEvent;
class DecoderOutput;
class EVKSql;
class HidDescriptorStore;

class PacketDecoder
{
public:
    // sql: the data source's database user; store: the device descriptors.
    PacketDecoder(EVKSql& sql, const HidDescriptorStore& store, DecoderOutput& output);

    // Primary thread only. Database errors of a settings rebuild are thrown; the packet is then
    // not decoded.
    void DataSink(DataEvent& event);

    ControllerSettings& Settings() { return theSettings; }
    const ControllerSettings& Settings() const { return theSettings; }

private:
    void PostRawRecord(const DataEvent& event);

    DecoderOutput& theOutput;
    ControllerSettings theSettings;
    HidContactDecoder theHid;
    LegacyDecoder theLegacy;
};
