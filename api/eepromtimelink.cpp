// timelink: 53-byte reports on interrupt-OUT endpoint 1, the EEPROM in 36-byte blocks numbered
// from 25; each answer comes through the raw-data records as two bytes and a 53-byte report.

#include "api/eepromexchange.h"
#include "api/eepromfamilies.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {
const int kBlockSize = 36;
const int kFirstBlock = 25;
const int kDataAt = 17;
const unsigned int kAnswerBytes = 55;
const quint8 kRead = 0x31;
const quint8 kWrite = 0x32;

QByteArray Request(quint8 command, unsigned int block, const unsigned char* data, int count)
{
    QByteArray request;
    for (quint8 byte : {quint8(0x04), command, quint8(0x01), quint8(0x00), quint8(0x00)})
        request.append(char(byte));
    char number[4];
    qToLittleEndian<quint32>(block + kFirstBlock, number);
    request.append(number, 4);
    for (quint8 byte : {0x28, 0x00, 0x00, 0x00, 0x00, 0x99, 0xFC, 0xFC})
        request.append(char(byte));
    QByteArray blockData(kBlockSize, '\0');
    if (data)
        std::memcpy(blockData.data(), data, size_t(count));
    return request + blockData;
}

// One block's exchange: the answer's 53-byte report, or empty when it did not come.
QByteArray Exchange(unsigned char handle, const QByteArray& request)
{
    EepromListening listening(handle, true);
    if (!listening.ok())
        return QByteArray();
    QByteArray unused;
    HXApiSendLegacyMacroSynchronous(handle, EepromExchange::EndpointMacro(request), unused);
    if (!WaitForNBytes(kAnswerBytes, unsigned(HXEepromTimings::timelinkMs)))
        return QByteArray();
    return EepromExchange::Response().mid(2, int(kAnswerBytes) - 2);
}

bool AddressUsable(unsigned int address)
{
    if ((address & 0xFFFF) == 0)
        return true;
    return EepromFail(QStringLiteral("controller does not support start address != 0"));
}
}

bool TimelinkRead(unsigned char handle, unsigned int address, unsigned int length, unsigned char* buffer)
{
    if (!AddressUsable(address))
        return false;
    const unsigned int total = length & 0xFFFF;
    for (unsigned int k = 0; k * kBlockSize < total; ++k) {
        const QByteArray report = Exchange(handle, Request(kRead, k, nullptr, 0));
        if (report.isEmpty())
            return EepromFail(QStringLiteral("Incorrect response"));
        if (report.at(0) != 0x04)
            return EepromFail(QStringLiteral("Incorrect report id in response"));
        const unsigned int count = std::min<unsigned int>(kBlockSize, total - k * kBlockSize);
        std::memcpy(buffer + k * kBlockSize, report.constData() + kDataAt, count);
    }
    return true;
}

bool TimelinkWrite(unsigned char handle, unsigned int address, unsigned int length, const unsigned char* data)
{
    if (!AddressUsable(address))
        return false;
    const unsigned int total = length & 0xFFFF;
    for (unsigned int k = 0; k * kBlockSize < total; ++k) {
        const int count = int(std::min<unsigned int>(kBlockSize, total - k * kBlockSize));
        if (Exchange(handle, Request(kWrite, k, data + k * kBlockSize, count)).isEmpty())
            return EepromFail(QStringLiteral("Incorrect response from device"));
    }
    return true;
}
