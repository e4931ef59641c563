#pragma once

// A zxy100 controller: frames in 64-byte HID feature reports 5 (SET_REPORT to send, GET_REPORT
// for the answer): 0x02, the frame's length, 0x6A, a command, its data, a CRC-16/XMODEM of the
// bytes from the length to the data's end (low byte first), 0x03. Command 0x43 stores chunk n
// (the first data byte) of 32 bytes at 32 * n; a frame whose CRC or layout is wrong is answered
// with status 1 and changes nothing.

#include "controlleremulator.h"

class Zxy100Emulator : public ControllerEmulator
{
public:
    Zxy100Emulator();

protected:
    std::optional<FakeUsbBackend::Answer> onControl(const FakeUsbBackend::Setup& setup, Output& output) override;
    void onInterruptOut(int, const QByteArray&, Output&) override {}

private:
    quint8 Take(const QByteArray& frame);

    QByteArray theAnswer;
};
