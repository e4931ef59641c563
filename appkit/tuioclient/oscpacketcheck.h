#pragma once

// The structure of an OSC datagram, checked whole with every read bounded before oscpack reads
// it: oscpack trusts the sizes inside a packet (a blob's length, for one) and reads past the end
// of a datagram that claims more than it holds.

#include <cstddef>

namespace TUIO {

class OscPacketCheck
{
public:
    // Bundles inside bundles deeper than this are refused; a TUIO source sends none.
    static constexpr int kMostBundleDepth = 8;

    // True when the bytes are one OSC message or bundle whose every part lies inside them: sizes
    // multiples of four, strings terminated and padded, type tags known and arrays closed, every
    // argument and blob inside its message, every bundle element inside its bundle.
    static bool isWellFormed(const char* data, std::size_t size);

private:
    static bool isPacket(const unsigned char* data, std::size_t size, int depth);
    static bool isBundle(const unsigned char* data, std::size_t size, int depth);
    static bool isMessage(const unsigned char* data, std::size_t size);
};

} // namespace TUIO
