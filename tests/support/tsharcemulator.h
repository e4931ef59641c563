#pragma once

// A tsharc-usb controller: serial-style commands one byte at a time, each in a one-byte HID
// feature report (SET_REPORT, report 0), each acknowledged in the one-byte report read back
// (GET_REPORT): 0x06 for a byte taken, 0x15 for one refused. 0x01 0xF9 <address> 0x0D reads a
// byte (the read-back of the final byte is the EEPROM byte), 0x01 0xFA <address> <value> 0x0D
// writes one. Own fault: "nak" refuses every byte.

#include "controlleremulator.h"

class TsharcEmulator : public ControllerEmulator
{
public:
    TsharcEmulator();

protected:
    std::optional<FakeUsbBackend::Answer> onControl(const FakeUsbBackend::Setup& setup, Output& output) override;
    void onInterruptOut(int, const QByteArray&, Output&) override {}

private:
    quint8 Take(quint8 byte);

    QByteArray theCommand;
    quint8 theReadBack = 0x15;
};
