#pragma once

#include "appkit/tuiosender/tuiocursormotion.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>

class UdpTransmitSocket;
namespace osc {
class OutboundPacketStream;
}

namespace vorntuio {

// Writes the OSC bundles of the TUIO 1.1 cursor and object profiles into one packet buffer and
// sends them. The senders keep their own cursors and decide what goes into which bundle. oscpack's
// exceptions (a full buffer: osc::OutOfBufferMemoryException) pass through to the caller.
class TuioBundleWriter
{
public:
    // The largest packet: IPv4's limit on a UDP payload, so that no datagram is refused.
    static constexpr int kMaxPacketSize = 65507;
    static constexpr int kMinPacketSize = 576;
    // A bundle with this much room or less cannot take one more "set" and the "fseq".
    static constexpr int kSplitMargin = 87;
    // OSC's time tag for "at once".
    static constexpr quint64 kImmediately = 1;

    static constexpr const char* kCursorProfile = "/tuio/2Dcur";
    static constexpr const char* kObjectProfile = "/tuio/2Dobj";

    // packetSize is clamped to kMinPacketSize..kMaxPacketSize.
    explicit TuioBundleWriter(int packetSize);
    ~TuioBundleWriter();

    TuioBundleWriter(const TuioBundleWriter&) = delete;
    TuioBundleWriter& operator=(const TuioBundleWriter&) = delete;

    int packetSize() const { return thePacketSize; }

    // Drops what was written and opens a bundle with the time tag (an NTP time, or kImmediately).
    void beginBundle(quint64 timeTag);
    // "alive" with the sessionId of every cursor, in the order given.
    template <typename Cursors>
    void writeAlive(const char* profile, const Cursors& cursors)
    {
        beginAlive(profile);
        for (const auto& cursor : cursors)
            appendSession(cursor.sessionId);
        endMessage();
    }
    // "set" of a 2D cursor: session, position, velocity and acceleration.
    void writeSet(qint32 sessionId, const CursorMotion& motion);
    void writeFrame(const char* profile, int frame);
    // True when the open bundle has no room left for another "set" and the "fseq".
    bool isNearlyFull() const;
    // Closes the bundle and sends it as one datagram.
    void endBundleAndSend(UdpTransmitSocket& socket);
    // A bundle of an empty "alive" and the "fseq", sent.
    void sendEmptyBundle(UdpTransmitSocket& socket, quint64 timeTag, const char* profile, int frame);

private:
    void beginAlive(const char* profile);
    void appendSession(qint32 sessionId);
    void endMessage();

    const int thePacketSize;
    std::unique_ptr<char[]> theBuffer;
    std::unique_ptr<osc::OutboundPacketStream> theStream;
};

} // namespace vorntuio
