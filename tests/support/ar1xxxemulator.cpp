/*
 * Turns each well-formed command frame into an access to the base emulator's memory and queues one
 * reply through send(), so the shared faults shape these answers too. A frame whose lengths do not
 * add up gets no reply.
 */
#include "ar1xxxemulator.h"

namespace {
const char kSync = char(0x55);
const quint8 kTouchOn = 0x12;
const quint8 kTouchOff = 0x13;
const quint8 kReadEeprom = 0x28;
const quint8 kWriteEeprom = 0x29;

// The count covers status, command and data: five data bytes give 7, and a countError of 1 makes
// that 8.
QByteArray Reply(quint8 command, const QByteArray& data = QByteArray(), int countError = 0)
{
    QByteArray reply;
    reply.append(kSync);
    reply.append(char(data.size() + 2 + countError));
    reply.append('\0');
    reply.append(char(command));
    return reply + data;
}
}

Ar1xxxEmulator::Ar1xxxEmulator()
    : ControllerEmulator(256, {QStringLiteral("badheader"), QStringLiteral("silentread")})
{
}

void Ar1xxxEmulator::onInterruptOut(int endpoint, const QByteArray& bytes, Output& output)
{
    // The second byte counts what follows it, so a 6-byte read frame carries 4.
    if (endpoint != 1 || bytes.size() < 3 || bytes.at(0) != kSync || quint8(bytes.at(1)) != bytes.size() - 2)
        return;
    const quint8 command = quint8(bytes.at(2));
    if (command == kTouchOn || command == kTouchOff) {
        send(output, Reply(command));
    } else if (command == kReadEeprom && bytes.size() == 6 && !hasFault(QStringLiteral("silentread"))) {
        const int address = (quint8(bytes.at(3)) << 8) | quint8(bytes.at(4));
        const QByteArray data = read(address, quint8(bytes.at(5)));
        send(output, Reply(command, data, hasFault(QStringLiteral("badheader")) ? 1 : 0) + QByteArray(1, '\0'));
    } else if (command == kWriteEeprom && bytes.size() >= 6 && bytes.size() == 6 + quint8(bytes.at(5))) {
        // The low address byte alone reaches all 256 bytes of memory.
        write(quint8(bytes.at(4)), bytes.mid(6));
        send(output, Reply(command));
    }
}
