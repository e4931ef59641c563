/*
 * Collects a serial-style command one byte per SET_REPORT and keeps each byte's result in
 * theReadBack, which GET_REPORT returns, unchanged, until another byte is sent.
 */
#include "tsharcemulator.h"

namespace {
const quint8 kSetReport = 0x09;
const quint8 kGetReport = 0x01;
const quint16 kFeatureReport0 = 0x0300;
const quint8 kStart = 0x01;
const quint8 kEnd = 0x0D;
const quint8 kRead = 0xF9;
const quint8 kWrite = 0xFA;
const quint8 kAck = 0x06;
const quint8 kNak = 0x15;
}

TsharcEmulator::TsharcEmulator()
    : ControllerEmulator(256, {QStringLiteral("nak")})
{
}

std::optional<FakeUsbBackend::Answer> TsharcEmulator::onControl(const FakeUsbBackend::Setup& setup, Output&)
{
    if (setup.value != kFeatureReport0)
        return answer();
    if (setup.request == kSetReport && setup.requestType == 0x21 && setup.data.size() == 1) {
        theReadBack = Take(quint8(setup.data.at(0)));
        return answer();
    }
    if (setup.request == kGetReport && setup.requestType == 0xA1)
        return answer(QByteArray(1, char(theReadBack)));
    return answer();
}

// The read-back of one command byte.
quint8 TsharcEmulator::Take(quint8 byte)
{
    // A command can only open with the start byte, and a refusal empties the buffer, so the host
    // must begin again from there.
    if (hasFault(QStringLiteral("nak")) || (theCommand.isEmpty() && byte != kStart)) {
        theCommand.clear();
        return kNak;
    }
    theCommand.append(char(byte));
    const quint8 command = theCommand.size() > 1 ? quint8(theCommand.at(1)) : 0;
    // Size 0 means the command byte has not arrived or is unknown; the next check tells these
    // apart by the buffer's length.
    const int size = command == kRead ? 4 : command == kWrite ? 5 : 0;
    if (theCommand.size() > 1 && size == 0) {
        theCommand.clear();
        return kNak;
    }
    if (size == 0 || theCommand.size() < size)
        return kAck;
    const QByteArray done = theCommand;
    theCommand.clear();
    // The end byte is checked by position alone, so an address or value of 0x0D does not cut a
    // command short.
    if (quint8(done.at(size - 1)) != kEnd)
        return kNak;
    const int address = quint8(done.at(2));
    if (command == kRead)
        return quint8(read(address, 1).at(0));
    write(address, done.mid(3, 1));
    return kAck;
}
