#pragma once

// The daemon's destination of decoding: contacts to the device's connection, raw records to
// the registered clients.

#include "vorn/usb/decoderoutput.h"

class DataSourceOutput : public DecoderOutput
{
public:
    void TouchReport(DataEvent& event) override;
    void PostRawRecord(const _PointerEvent& record) override;
    QString DeviceHandle(const QString& bindKey) override;
};
