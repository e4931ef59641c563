// zxy100-usb and zxy100-serial: frames in 64-byte feature reports 5 (0x02, length, 0x6A,
// command, data, CRC-16 low byte first, 0x03). The EEPROM is written in 32-byte chunks; there
// is no read exchange.

#include "api/eepromexchange.h"
#include "api/eepromfamilies.h"

#include <algorithm>
#include <cstring>

namespace {
const int kReportSize = 64;
const unsigned int kMaxFrameData = 57;
const unsigned int kChunkSize = 32;
const unsigned char kSave = 0x43;
const QString kGetReport = QStringLiteral("[HEX][USB type=CLASS_INTERFACE flags=1 bits=0 req=1 val=305 idx=0 len=40][END]");

bool AddressUsable(unsigned int address)
{
    if (address == 0)
        return true;
    return EepromFail(QStringLiteral("ZXY100 does not support start address != 0"));
}

QString SetReport(const unsigned char* report)
{
    QString macro = QStringLiteral("[HEX][USB type=CLASS_INTERFACE flags=0 bits=0 req=9 val=305 idx=0 len=40]");
    for (int i = 0; i < kReportSize; ++i)
        macro += EepromHex(report[i]) + QLatin1Char(' ');
    return macro + QStringLiteral("[END]");
}
}

bool Zxy100Read(unsigned char, unsigned int address, unsigned int, unsigned char*)
{
    // The caller's buffer stays as it was prepared.
    return AddressUsable(address);
}

bool Zxy100Write(unsigned char handle, unsigned int address, unsigned int length, const unsigned char* data)
{
    if (!AddressUsable(address))
        return false;
    for (unsigned int k = 0; k * kChunkSize < length; ++k) {
        unsigned char payload[kChunkSize + 1] = {};
        payload[0] = static_cast<unsigned char>(k);
        const unsigned int count = std::min(kChunkSize, length - k * kChunkSize);
        std::memcpy(payload + 1, data + k * kChunkSize, count);
        SendZXY100ForSave(handle, kSave, payload, sizeof payload, QByteArray());
    }
    return true;
}

bool SendZXY100ForSave(unsigned char handle, unsigned char command, unsigned char* data, unsigned int length,
                       QByteArray response)
{
    // A longer frame would not fit the report.
    if (length > kMaxFrameData || (length > 0 && !data))
        return EepromFail(QStringLiteral("ZXY100 frame too long"));
    unsigned char report[kReportSize] = {};
    report[0] = 0x02;
    report[1] = static_cast<unsigned char>(length + 5);
    report[2] = 0x6A;
    report[3] = command;
    if (length > 0)
        std::memcpy(report + 4, data, length);
    const unsigned short crc = GetCRC16(report + 1, static_cast<unsigned short>(length + 3));
    report[length + 4] = static_cast<unsigned char>(crc & 0xFF);
    report[length + 5] = static_cast<unsigned char>(crc >> 8);
    report[length + 6] = 0x03;
    QByteArray answer;
    SendZXY100RawForSave(handle, report, answer);
    response = answer.mid(4, kReportSize - 4);
    return true;
}

void SendZXY100RawForSave(unsigned char handle, unsigned char* report, QByteArray response)
{
    HXApiSendLegacyMacroSynchronous(handle, SetReport(report), response);
    InternalApiSleep(HXEepromTimings::zxy100PauseMs);
    HXApiSendLegacyMacroSynchronous(handle, kGetReport, response);
}
