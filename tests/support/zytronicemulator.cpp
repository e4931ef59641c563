/*
 * Answers a two-byte read request by sending the EEPROM bytes, behind a header that repeats the
 * requested length, on the input endpoint; the control transfer itself gets the plain answer(), as
 * do other requests.
 */
#include "zytronicemulator.h"

namespace {
const quint8 kVendorToDevice = 0x40;
const quint16 kRead = 0xD6;
}

ZytronicEmulator::ZytronicEmulator()
    : ControllerEmulator(8192, {})
{
}

std::optional<FakeUsbBackend::Answer> ZytronicEmulator::onControl(const FakeUsbBackend::Setup& setup, Output& output)
{
    if (setup.requestType == kVendorToDevice && setup.value == kRead && setup.data.size() == 2) {
        const int length = quint8(setup.data.at(0)) | (quint8(setup.data.at(1)) << 8);
        QByteArray header;
        header.append(char(0x5A));
        header.append(char(kRead));
        header.append(setup.data);
        send(output, header + read(0, length));
    }
    return answer();
}
