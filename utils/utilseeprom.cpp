// Raw access to a controller's EEPROM through the protocol family of its "eeprom.protocol":
// writing bytes, reading them, and a write-and-read-back test.

#include "utils/utilscommands.h"
#include "utils/utilsoutput.h"

#include "vornapi.h"
#include "vornapiinternal.h"

#include <cctype>
#include <cstdlib>

namespace {
const int kVerifyCount = 6;

QString Protocol()
{
    return BufferSetting(gSelectedDevice, "eeprom.protocol", 1024);
}

bool FrameworkBased()
{
    if (IsFrameworkBased(Protocol().toLower()))
        return true;
    ErrLine("Operation not supported for this device type");
    return false;
}

// Base 16 (an optional "0x"), or base 10 where the older utility's decimal addresses are kept;
// the leading digits count, none give 0.
unsigned int Address(const QByteArray& word, bool decimal)
{
    return unsigned(std::strtoul(word.constData(), nullptr, decimal ? 10 : 16));
}

bool V5Compatibility()
{
    return !qEnvironmentVariableIsEmpty("VORN_V5_COMPATIBILITY");
}

// A data word: hexadecimal digits after an optional "0x", its low 8 bits one byte.
bool DataByte(const QByteArray& word, char& byte)
{
    QByteArray digits = word.toLower();
    if (digits.startsWith("0x"))
        digits.remove(0, 2);
    if (digits.isEmpty())
        return false;
    for (const char c : digits) {
        if (!std::isxdigit(uchar(c)))
            return false;
    }
    byte = char(digits.right(2).toInt(nullptr, 16));
    return true;
}

// A length: atoi rules, refused when negative (no buffer can be made for it).
bool Length(const QByteArray& word, int& length)
{
    length = std::atoi(word.constData());
    return length >= 0;
}

QByteArray LastError256()
{
    char buffer[256] = {};
    HXApiGetLastError(buffer, sizeof buffer);
    return QByteArray(buffer, int(qstrnlen(buffer, sizeof buffer)));
}

QByteArray Pattern(int length, unsigned char first)
{
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = char(first + i);
    return bytes;
}

// One write and read-back pass; false when the write or the read failed.
bool TestPass(unsigned int address, QByteArray& pattern)
{
    const QByteArray length = QByteArray::number(pattern.size());
    OutLine("Writing " + length + " bytes");
    if (!HXApiWriteEEPROM(gSelectedDevice, address, unsigned(pattern.size()), pattern.data(), kVerifyCount))
        return false;
    OutLine("OK");
    OutLine("Reading " + length + " bytes");
    QByteArray readBack(pattern.size(), '\0');
    if (!HXApiReadEEPROM(gSelectedDevice, address, unsigned(readBack.size()), readBack.data(), kVerifyCount))
        return false;
    OutLine("OK");
    OutLine(readBack == pattern ? "Data read matches data written" : "Data read does not match data written");
    return true;
}
}

int DoWriteEEPROM(const Words& rest)
{
    if (!FrameworkBased())
        return -1;
    if (rest.size() < 2)
        return Usage();
    const unsigned int address = Address(rest.at(0), V5Compatibility());
    QByteArray data;
    for (int i = 1; i < rest.size(); ++i) {
        char byte = 0;
        if (!DataByte(rest.at(i), byte))
            return Usage();
        data.append(byte);
    }
    if (HXApiWriteEEPROM(gSelectedDevice, address, unsigned(data.size()), data.data(), 0))
        return 0;
    ErrLine("Write error");
    return -1;
}

int DoReadEEPROM(const Words& rest)
{
    if (!FrameworkBased())
        return -1;
    int length = 0;
    if (rest.size() != 2 || !Length(rest.at(1), length))
        return Usage();
    const unsigned int address = Address(rest.at(0), V5Compatibility());
    QByteArray buffer(length, '\0');
    if (!HXApiReadEEPROM(gSelectedDevice, address, unsigned(length), buffer.data(), 0)) {
        ErrLine("Read error");
        return -1;
    }
    QByteArray text;
    for (const char byte : buffer)
        text += QByteArray::number(uchar(byte), 16).toUpper().rightJustified(2, '0') + ' ';
    Out(text);
    return 0;
}

int DoTestEEPROM(const Words& rest)
{
    int length = 0;
    if (rest.size() != 3 || !Length(rest.at(1), length))
        return Usage();
    const QString protocol = Protocol();
    if (protocol.isEmpty()) {
        OutLine("  (No EEPROM protocol specified)");
        return -1;
    }
    Out("EEPROM protocol:            " + Local(protocol));
    if (!IsFrameworkBased(protocol.toLower())) {
        OutLine("  (Does not use EEPROM framework)");
        return -1;
    }
    OutLine("  (Uses EEPROM framework)");
    OutLine("-------------------");
    const unsigned int address = Address(rest.at(0), false);
    const int count = std::atoi(rest.at(2).constData());
    unsigned char next = 0;
    int failures = 0;
    for (int pass = 0; pass < count; ++pass) {
        QByteArray pattern = Pattern(length, next);
        next = uchar(next + length);
        if (!TestPass(address, pattern)) {
            OutLine("Failed!!! " + LastError256());
            ++failures;
        }
    }
    Out("Ok count " + QByteArray::number(count - failures) + " fail count " + QByteArray::number(failures));
    return failures == 0 ? kStatusSucceeded : kStatusFailed;
}
