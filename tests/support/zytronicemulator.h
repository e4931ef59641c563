#pragma once

// A zytronic-usb controller: vendor requests to the device. Value 0xC8 prepares a read; value
// 0xD6 with two data bytes (the length, low byte first) answers on the input endpoint with a
// four-byte header (0x5A, 0xD6, the length) and that many EEPROM bytes from the first.

#include "controlleremulator.h"

class ZytronicEmulator : public ControllerEmulator
{
public:
    ZytronicEmulator();

protected:
    std::optional<FakeUsbBackend::Answer> onControl(const FakeUsbBackend::Setup& setup, Output& output) override;
    void onInterruptOut(int, const QByteArray&, Output&) override {}
};
