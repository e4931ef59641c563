// The EEPROM entry points: the device's "eeprom.protocol" picks the family's worker; reads are
// confirmed by a second equal read and writes verified by reading back when the caller asks.

#include "api/apiboundary.h"
#include "api/eepromexchange.h"
#include "api/eepromfamilies.h"

#include <QMutexLocker>

#include <cstring>
#include <limits>

namespace {
using Reader = bool (*)(unsigned char, unsigned int, unsigned int, unsigned char*);
using Writer = bool (*)(unsigned char, unsigned int, unsigned int, const unsigned char*);

bool TrsRead(unsigned char handle, unsigned int address, unsigned int length, unsigned char* buffer)
{
    return HXApiReadTRSEEPROM(handle, buffer, address, length) != 0;
}

bool TrsWrite(unsigned char handle, unsigned int address, unsigned int length, const unsigned char* data)
{
    return HXApiWriteTRSEEPROM(handle, const_cast<unsigned char*>(data), address, length) != 0;
}

// Families without EEPROM access fail without a message of their own.
bool NoRead(unsigned char, unsigned int, unsigned int, unsigned char*)
{
    return false;
}

bool NoWrite(unsigned char, unsigned int, unsigned int, const unsigned char*)
{
    return false;
}

struct Family
{
    const char* protocol;
    Reader read;
    Writer write;
};

// In the order the protocol word is tested.
const Family kFamilies[] = {
    {"tsharc-usb", TsharcRead, TsharcWrite},     {"ar1xxx-serial", NoRead, NoWrite},
    {"ar1xxx-usb", Ar1xxxRead, Ar1xxxWrite},     {"timelink", TimelinkRead, TimelinkWrite},
    {"zxy100-usb", Zxy100Read, Zxy100Write},     {"zxy100-serial", Zxy100Read, Zxy100Write},
    {"zytronic-usb", ZytronicRead, NoWrite},     {"zytronic-serial", NoRead, NoWrite},
    {"trs", TrsRead, TrsWrite},
};

const Family* FamilyOf(unsigned char handle)
{
    const QString protocol = GetEEPROMProtocolForDevice(handle);
    for (const Family& family : kFamilies) {
        if (protocol == QLatin1String(family.protocol))
            return &family;
    }
    EepromFail(QStringLiteral("protocol \"%1\" not recognised").arg(protocol));
    return nullptr;
}

bool ReadOnce(unsigned char handle, unsigned int address, unsigned int length, unsigned char* buffer)
{
    const Family* family = FamilyOf(handle);
    return family && family->read(handle, address, length, buffer);
}

bool WriteOnce(unsigned char handle, unsigned int address, unsigned int length, const unsigned char* data)
{
    const Family* family = FamilyOf(handle);
    return family && family->write(handle, address, length, data);
}

bool BufferUsable(const void* buffer, unsigned int length)
{
    if (length > unsigned(std::numeric_limits<int>::max()))
        return EepromFail(QStringLiteral("Invalid value for length"));
    if (!buffer && length > 0)
        return EepromFail(QStringLiteral("Invalid value for buffer"));
    return true;
}

// One attempt into a zeroed buffer.
bool Attempt(unsigned char handle, unsigned int address, unsigned int length, unsigned char* buffer)
{
    if (length > 0)
        std::memset(buffer, 0, length);
    return ReadOnce(handle, address, length, buffer);
}
}

bool HXApiReadEEPROM(unsigned char handle, unsigned int address, unsigned int length, void* buffer, int retries)
{
    return NoThrow(false, [&] {
        if (!BufferUsable(buffer, length))
            return false;
        QMutexLocker lock(&EepromExchange::Lock());
        auto* bytes = static_cast<unsigned char*>(buffer);
        if (retries <= 0)
            return Attempt(handle, address, length, bytes);
        // A read counts once a second one in a row gives the same bytes.
        QByteArray reference;
        bool haveReference = false;
        for (int attempt = 0; attempt <= retries; ++attempt) {
            if (!Attempt(handle, address, length, bytes))
                continue;
            const QByteArray read(reinterpret_cast<const char*>(bytes), int(length));
            if (haveReference && read == reference)
                return true;
            reference = read;
            haveReference = true;
        }
        return false;
    });
}

bool HXApiWriteEEPROM(unsigned char handle, unsigned int address, unsigned int length, void* data, int retries)
{
    return NoThrow(false, [&] {
        if (!BufferUsable(data, length))
            return false;
        QMutexLocker lock(&EepromExchange::Lock());
        const auto* bytes = static_cast<const unsigned char*>(data);
        const bool written = WriteOnce(handle, address, length, bytes);
        if (retries <= 0)
            return written;
        QByteArray readBack(int(length), '\0');
        for (int attempt = 0; attempt < retries; ++attempt) {
            auto* scratch = reinterpret_cast<unsigned char*>(readBack.data());
            if (Attempt(handle, address, length, scratch) && std::memcmp(scratch, bytes, length) == 0)
                return true;
            WriteOnce(handle, address, length, bytes);
        }
        return false;
    });
}

QString GetEEPROMProtocolForDevice(unsigned char handle)
{
    return NoThrow(QString(), [&] { return HXApiGetSetting(handle, QStringLiteral("eeprom.protocol")); });
}

bool IsFrameworkBased(const QString& protocol)
{
    for (const Family& family : kFamilies) {
        if (protocol == QLatin1String(family.protocol))
            return true;
    }
    return false;
}

unsigned short GetCRC16(unsigned char* data, unsigned short length)
{
    unsigned short crc = 0;
    for (unsigned short i = 0; i < length; ++i) {
        crc = static_cast<unsigned short>(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<unsigned short>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}
