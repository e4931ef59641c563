// tsharc-usb: serial-style commands, one byte per one-byte feature report, each acknowledged
// (0x06) in the one-byte report read back. Reading a byte: 0x01 0xF9 <address> 0x0D, whose last
// read-back is the byte; writing one: 0x01 0xFA <address> <value> 0x0D.

#include "api/eepromexchange.h"
#include "api/eepromfamilies.h"

namespace {
const QString kGetReport = QStringLiteral("[USB type=CLASS_INTERFACE flags=1 bits=22 req=01 val=0300 idx=0 len=1][END]");
const quint8 kAck = 0x06;
// A position is restarted after a refused byte or a failed request; a controller that never
// takes it must not hold the caller for ever.
const int kMaxRestarts = 10;

enum class Step { Done, Restart, Fail };

QString SetReport(quint8 byte)
{
    return QStringLiteral("[USB type=CLASS_INTERFACE flags=0 bits=22 req=09 val=0300 idx=0 len=1]%1[END]")
        .arg(QString::number(byte, 16).toUpper());
}

void Pause()
{
    InternalApiSleep(HXEepromTimings::tsharcPauseMs);
}

// One pass over the command's bytes. A failed SET_REPORT ends the call when failAtOnce (the
// first position), else restarts; value receives the last read-back of a read.
Step Pass(unsigned char handle, const QByteArray& command, bool isWrite, bool failAtOnce, quint8& value)
{
    for (int j = 0; j < command.size(); ++j) {
        if (!EepromExchange::SendCommand(handle, SetReport(quint8(command.at(j))))) {
            if (failAtOnce)
                return Step::Fail;
            Pause();
            return Step::Restart;
        }
        Pause();
        QByteArray response(1, '\0');
        // A write does not look at the request's result: a failed read-back leaves 0x00.
        if (!EepromExchange::SendCommand(handle, kGetReport, response) && !isWrite)
            return Step::Restart;
        const bool last = j + 1 == command.size();
        if (!isWrite && last) {
            Pause();
            value = response.isEmpty() ? 0 : quint8(response.at(0));
            return Step::Done;
        }
        Pause();
        if (response.isEmpty() || quint8(response.at(0)) != kAck)
            return Step::Restart;
    }
    return Step::Done;
}

bool Run(unsigned char handle, const QByteArray& command, bool isWrite, bool failAtOnce, quint8& value)
{
    for (int restarts = 0; restarts <= kMaxRestarts; ++restarts) {
        const Step step = Pass(handle, command, isWrite, failAtOnce, value);
        if (step == Step::Done)
            return true;
        if (step == Step::Fail)
            return false;
    }
    return EepromFail(QStringLiteral("Timed out waiting for response"));
}

QByteArray Command(std::initializer_list<quint8> bytes)
{
    QByteArray command;
    for (quint8 byte : bytes)
        command.append(char(byte));
    return command;
}
}

bool TsharcRead(unsigned char handle, unsigned int address, unsigned int length, unsigned char* buffer)
{
    EepromListening listening(handle, false);
    if (!listening.ok())
        return false;
    for (unsigned int p = 0; p < length; ++p) {
        const quint64 a = quint64(address) + p;
        if (a >= 0xFE)
            return EepromFail(QStringLiteral("end address out of range, must be <= 0xfe"));
        quint8 value = 0;
        if (!Run(handle, Command({0x01, 0xF9, quint8(a), 0x0D}), false, p == 0, value))
            return false;
        buffer[p] = value;
    }
    return true;
}

bool TsharcWrite(unsigned char handle, unsigned int address, unsigned int length, const unsigned char* data)
{
    if (address <= 0x6F)
        return EepromFail(QStringLiteral("start address out of range, must be >= 0x70"));
    EepromListening listening(handle, false);
    if (!listening.ok())
        return false;
    for (unsigned int p = 0; p < length; ++p) {
        const quint64 a = quint64(address) + p;
        if (a >= 0xFD) {
            listening.end();
            return EepromFail(QStringLiteral("end address out of range, must be <= 0xfd"));
        }
        quint8 unused = 0;
        if (!Run(handle, Command({0x01, 0xFA, quint8(a), data[p], 0x0D}), true, p == 0, unused))
            return false;
    }
    return true;
}
