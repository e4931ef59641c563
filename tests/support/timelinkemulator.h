#pragma once

// A timelink controller: 53-byte reports on interrupt-OUT endpoint 1, the EEPROM in 36-byte
// blocks numbered from 25. 0x04 0x31 reads the block named in bytes 5 to 8 (little-endian),
// 0x04 0x32 writes bytes 17 to 52 into it; each is answered with two status bytes and then a
// 53-byte report (0x04, the request's bytes 1 to 16, the block's 36 bytes). Own fault:
// "badreport" answers with report 0x05.

#include "controlleremulator.h"

class TimelinkEmulator : public ControllerEmulator
{
public:
    TimelinkEmulator();

protected:
    std::optional<FakeUsbBackend::Answer> onControl(const FakeUsbBackend::Setup&, Output&) override { return answer(); }
    void onInterruptOut(int endpoint, const QByteArray& bytes, Output& output) override;
};
