// ar1xxx-usb: framed commands on interrupt-OUT endpoint 1 (0x55, count, command, data), answered
// through the device's raw-data records (0x55, count, status 0x00, command, data). The touch is
// switched off around each EEPROM access and on again afterwards, however the access ended.

#include "api/eepromexchange.h"
#include "api/eepromfamilies.h"
#include "api/lasterror.h"

#include <cstring>

namespace {
const QString kTouchOff = QStringLiteral("[USB ep=1] 55 01 13 [END]");
const QString kTouchOn = QStringLiteral("[USB ep=1] 55 01 12 [END]");
const unsigned char kTouchOffAck[] = {0x55, 0x02, 0x00, 0x13};
const unsigned char kTouchOnAck[] = {0x55, 0x02, 0x00, 0x12};
const unsigned char kWriteAck[] = {0x55, 0x02, 0x00, 0x29};
const quint8 kRead = 0x28;
const quint8 kWrite = 0x29;

// Sends the macro and waits for its acknowledgement; "unexpected response" when it does not come.
bool Acknowledged(unsigned char handle, const QString& macro, const unsigned char* ack)
{
    EepromExchange::SendCommand(handle, macro);
    if (WaitForExpected(ack, 4, unsigned(HXEepromTimings::ar1xxxAnswerMs)))
        return true;
    return EepromFail(QStringLiteral("unexpected response"));
}

// Longer answers count only for the read that asks for them.
class LongAnswers
{
public:
    LongAnswers() { EepromExchange::AllowLongResponse(true); }
    ~LongAnswers() { EepromExchange::AllowLongResponse(false); }
};

// From the moment touch-off has been sent the controller may have stopped touching, acknowledged
// or not: every way out sends touch-on. A failure before it keeps its own last error.
class TouchOff
{
public:
    TouchOff(unsigned char handle, EepromListening& listening)
        : theHandle(handle)
        , theListening(listening)
        , theAcknowledged(Acknowledged(handle, kTouchOff, kTouchOffAck))
    {
    }
    ~TouchOff()
    {
        if (theOn)
            return;
        const QString error = LastError::Text();
        on();
        LastError::Set(error);
    }
    TouchOff(const TouchOff&) = delete;
    TouchOff& operator=(const TouchOff&) = delete;

    bool acknowledged() const { return theAcknowledged; }
    // Touch-on, in a listening period of its own; false with "unexpected response" when it is
    // not acknowledged.
    bool on()
    {
        theOn = true;
        if (theListening.restart())
            return Acknowledged(theHandle, kTouchOn, kTouchOnAck);
        EepromExchange::SendCommand(theHandle, kTouchOn);
        return false;
    }

private:
    const unsigned char theHandle;
    EepromListening& theListening;
    const bool theAcknowledged;
    bool theOn = false;
};

QByteArray Frame(std::initializer_list<quint8> head, const unsigned char* data = nullptr, unsigned int length = 0)
{
    QByteArray frame;
    for (quint8 byte : head)
        frame.append(char(byte));
    if (data)
        frame.append(reinterpret_cast<const char*>(data), int(length));
    return frame;
}
}

bool Ar1xxxRead(unsigned char handle, unsigned int address, unsigned int length, unsigned char* buffer)
{
    LongAnswers longAnswers;
    EepromListening listening(handle, true);
    if (!listening.ok())
        return false;
    TouchOff touchOff(handle, listening);
    if (!touchOff.acknowledged() || !listening.restart())
        return false;
    EepromExchange::SendCommand(
        handle, EepromExchange::EndpointMacro(Frame({0x55, 0x04, kRead, quint8(address >> 8), quint8(address), quint8(length)})));
    if (!WaitForNBytes(length + 5, unsigned(HXEepromTimings::ar1xxxAnswerMs)))
        return false;
    const QByteArray answer = EepromExchange::Response();
    if (quint8(answer.at(0)) != 0x55 || quint8(answer.at(1)) != quint8(length + 2) || answer.at(2) != 0
        || quint8(answer.at(3)) != kRead)
        return EepromFail(QStringLiteral("Incorrect response"));
    std::memcpy(buffer, answer.constData() + 4, length);
    return touchOff.on();
}

bool Ar1xxxWrite(unsigned char handle, unsigned int address, unsigned int length, const unsigned char* data)
{
    if (address < 0x80)
        return EepromFail(QStringLiteral("AX1XXX does not support start address < 0x80"));
    if (quint64(address) + length >= 0x101)
        return EepromFail(QStringLiteral("End address out of range"));
    const QByteArray frame = Frame({0x55, quint8(length + 4), kWrite, 0x00, quint8(address), quint8(length)}, data, length);
    EepromListening listening(handle, true);
    if (!listening.ok())
        return false;
    TouchOff touchOff(handle, listening);
    if (!touchOff.acknowledged())
        return false;
    InternalApiSleep(HXEepromTimings::ar1xxxPauseMs);
    if (!listening.restart())
        return false;
    EepromExchange::SendCommand(handle, EepromExchange::EndpointMacro(frame));
    const bool written = WaitForExpected(kWriteAck, 4, unsigned(HXEepromTimings::ar1xxxWriteMs));
    InternalApiSleep(HXEepromTimings::ar1xxxPauseMs);
    // A touch that stays off is reported, but the write's own outcome stands.
    touchOff.on();
    return written;
}
