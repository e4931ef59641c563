/*
 * Checks a frame as SET_REPORT delivers it, stores a good save through the base class's write()
 * and builds the reply at once in theAnswer. GET_REPORT only hands that reply back, so it can be
 * asked again until the next frame; other requests get the plain answer().
 */
#include "zxy100emulator.h"

#include "crc16.h"

namespace {
const quint16 kFeatureReport5 = 0x0305;
const int kReportSize = 64;
const int kChunkSize = 32;
const quint8 kSave = 0x43;
}

Zxy100Emulator::Zxy100Emulator()
    : ControllerEmulator(1024, {})
    , theAnswer(kReportSize, '\0')
{
}

std::optional<FakeUsbBackend::Answer> Zxy100Emulator::onControl(const FakeUsbBackend::Setup& setup, Output&)
{
    if (setup.value != kFeatureReport5)
        return answer();
    if (setup.requestType == 0x21 && setup.request == 0x09) {
        const quint8 command = setup.data.size() > 3 ? quint8(setup.data.at(3)) : 0;
        const quint8 status = Take(setup.data);
        theAnswer = QByteArray(kReportSize, '\0');
        const QByteArray body = QByteArray::fromRawData("\x06\x6A", 2) + char(command) + char(status);
        const quint16 crc = Crc16Xmodem(body);
        theAnswer.replace(0, 7, QByteArray(1, 0x02) + body + char(crc & 0xFF) + char(crc >> 8) + char(0x03));
        return answer();
    }
    if (setup.requestType == 0xA1 && setup.request == 0x01)
        return answer(theAnswer);
    return answer();
}

// The status of one frame: 0 taken, 1 refused.
quint8 Zxy100Emulator::Take(const QByteArray& frame)
{
    if (frame.size() != kReportSize || frame.at(0) != 0x02 || quint8(frame.at(2)) != 0x6A)
        return 1;
    // The length counts itself, 0x6A, the command, the data and the CRC. A save's 33 data bytes
    // (chunk number and 32 bytes) make it 38, with the CRC at 37 and 38 and 0x03 at 39.
    const int length = quint8(frame.at(1));
    const int n = length - 5; // data bytes
    if (n < 0 || n + 6 >= kReportSize || frame.at(n + 6) != 0x03)
        return 1;
    const quint16 crc = quint16(quint8(frame.at(n + 4)) | (quint8(frame.at(n + 5)) << 8));
    if (crc != Crc16Xmodem(frame.mid(1, n + 3)))
        return 1;
    if (quint8(frame.at(3)) == kSave && n == kChunkSize + 1)
        write(quint8(frame.at(4)) * kChunkSize, frame.mid(5, kChunkSize));
    return 0;
}
