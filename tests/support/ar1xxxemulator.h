#pragma once

// An ar1xxx-usb controller: framed commands on interrupt-OUT endpoint 1 (0x55, the count of the
// bytes that follow, the command, its data) answered on the input endpoint with 0x55, a count,
// status 0x00, the command and the answer's data. 0x13 touch off and 0x12 touch on are
// acknowledged; 0x28 <high> <low> <n> reads n bytes, whose answer ends with one byte more than
// its count says; 0x29 0x00 <address> <n> <data> writes. Own faults: "badheader" gives read
// answers a wrong count, "silentread" leaves reads unanswered.

#include "controlleremulator.h"

class Ar1xxxEmulator : public ControllerEmulator
{
public:
    Ar1xxxEmulator();

protected:
    std::optional<FakeUsbBackend::Answer> onControl(const FakeUsbBackend::Setup&, Output&) override { return answer(); }
    void onInterruptOut(int endpoint, const QByteArray& bytes, Output& output) override;
};
