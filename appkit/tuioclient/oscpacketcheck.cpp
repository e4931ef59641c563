#include "appkit/tuioclient/oscpacketcheck.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace TUIO {

namespace {
constexpr std::size_t kBundleHeaderSize = 16; // "#bundle\0" and the time tag
constexpr char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8
        | std::uint32_t(bytes[3]);
}

bool isMultipleOf4(std::uint64_t value)
{
    return (value & 3) == 0;
}

// The offset after the padded string that starts at offset, or 0 when it is not terminated
// inside size or its padding is not zero (a string takes at least four bytes, so no string ends
// at 0).
std::size_t stringEnd(const unsigned char* data, std::size_t size, std::size_t offset)
{
    const void* terminator = std::memchr(data + offset, 0, size - offset);
    if (!terminator)
        return 0;
    const std::size_t length = std::size_t(static_cast<const unsigned char*>(terminator) - data) - offset;
    const std::size_t end = offset + ((length + 4) & ~std::size_t(3));
    if (end > size)
        return 0;
    // oscpack finds a string's end by the last byte of each four, so padding that is not zero
    // would make it read another string than this check did.
    for (std::size_t pad = offset + length; pad < end; ++pad) {
        if (data[pad] != 0)
            return 0;
    }
    return end;
}

// The size of the argument's data in the message, from its tag: -1 for a tag that is not OSC's,
// -2 for the variable sizes of strings and blobs.
int fixedArgumentSize(char tag)
{
    switch (tag) {
    case 'T': case 'F': case 'N': case 'I': case '[': case ']': return 0;
    case 'i': case 'f': case 'c': case 'r': case 'm': return 4;
    case 'h': case 't': case 'd': return 8;
    case 's': case 'S': case 'b': return -2;
    default: return -1;
    }
}
}

bool OscPacketCheck::isWellFormed(const char* data, std::size_t size)
{
    // oscpack keeps sizes in a signed 32-bit number.
    if (!data || size > std::size_t(std::numeric_limits<std::int32_t>::max()))
        return false;
    return isPacket(reinterpret_cast<const unsigned char*>(data), size, 0);
}

bool OscPacketCheck::isPacket(const unsigned char* data, std::size_t size, int depth)
{
    if (size == 0 || !isMultipleOf4(size))
        return false;
    return data[0] == '#' ? isBundle(data, size, depth) : isMessage(data, size);
}

bool OscPacketCheck::isBundle(const unsigned char* data, std::size_t size, int depth)
{
    if (depth >= kMostBundleDepth || size < kBundleHeaderSize
        || std::memcmp(data, kBundleTag, sizeof kBundleTag) != 0)
        return false;
    std::size_t offset = kBundleHeaderSize;
    while (offset < size) {
        if (size - offset < 4)
            return false;
        const std::uint32_t elementSize = bigEndian32(data + offset);
        offset += 4;
        if (elementSize > size - offset || !isPacket(data + offset, elementSize, depth + 1))
            return false;
        offset += elementSize;
    }
    return true;
}

bool OscPacketCheck::isMessage(const unsigned char* data, std::size_t size)
{
    const std::size_t tagsStart = stringEnd(data, size, 0);
    if (tagsStart == 0)
        return false;
    if (tagsStart == size)
        return true; // the address alone: no arguments
    if (data[tagsStart] != ',')
        return false;
    std::size_t argument = stringEnd(data, size, tagsStart);
    if (argument == 0)
        return false;
    int arrayDepth = 0;
    for (std::size_t tag = tagsStart + 1; data[tag] != '\0'; ++tag) {
        const char type = char(data[tag]);
        if (type == '[')
            ++arrayDepth;
        else if (type == ']' && --arrayDepth < 0)
            return false;
        const int fixed = fixedArgumentSize(type);
        if (fixed == -1)
            return false;
        if (fixed >= 0) {
            if (std::size_t(fixed) > size - argument)
                return false;
            argument += std::size_t(fixed);
        } else if (type == 'b') {
            if (size - argument < 4)
                return false;
            const std::uint64_t blob = (std::uint64_t(bigEndian32(data + argument)) + 3) & ~std::uint64_t(3);
            argument += 4;
            if (blob > size - argument)
                return false;
            argument += std::size_t(blob);
        } else {
            if (argument == size)
                return false;
            argument = stringEnd(data, size, argument);
            if (argument == 0)
                return false;
        }
    }
    return arrayDepth == 0;
}

} // namespace TUIO
