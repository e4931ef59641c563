#include "appkit/tuiosender/tuiobundlewriter.h"

#include <oscpack/ip/UdpSocket.h>
#include <oscpack/osc/OscOutboundPacketStream.h>

namespace vorntuio {

TuioBundleWriter::TuioBundleWriter(int packetSize)
    : thePacketSize(qBound(int(kMinPacketSize), packetSize, int(kMaxPacketSize)))
    , theBuffer(std::make_unique<char[]>(size_t(thePacketSize)))
    , theStream(std::make_unique<osc::OutboundPacketStream>(theBuffer.get(), size_t(thePacketSize)))
{
}

TuioBundleWriter::~TuioBundleWriter() = default;

void TuioBundleWriter::beginBundle(quint64 timeTag)
{
    theStream->Clear();
    *theStream << osc::BeginBundle(timeTag);
}

void TuioBundleWriter::beginAlive(const char* profile)
{
    *theStream << osc::BeginMessage(profile) << "alive";
}

void TuioBundleWriter::appendSession(qint32 sessionId)
{
    *theStream << osc::int32(sessionId);
}

void TuioBundleWriter::endMessage()
{
    *theStream << osc::EndMessage;
}

void TuioBundleWriter::writeSet(qint32 sessionId, const CursorMotion& motion)
{
    *theStream << osc::BeginMessage(kCursorProfile) << "set" << osc::int32(sessionId) << float(motion.x)
               << float(motion.y) << float(motion.velocityX) << float(motion.velocityY) << float(motion.acceleration)
               << osc::EndMessage;
}

void TuioBundleWriter::writeFrame(const char* profile, int frame)
{
    *theStream << osc::BeginMessage(profile) << "fseq" << osc::int32(frame) << osc::EndMessage;
}

bool TuioBundleWriter::isNearlyFull() const
{
    return theStream->Capacity() - theStream->Size() <= size_t(kSplitMargin);
}

void TuioBundleWriter::endBundleAndSend(UdpTransmitSocket& socket)
{
    *theStream << osc::EndBundle;
    // A lost datagram is lost: UDP gives no better promise.
    socket.Send(theStream->Data(), theStream->Size());
}

void TuioBundleWriter::sendEmptyBundle(UdpTransmitSocket& socket, quint64 timeTag, const char* profile, int frame)
{
    beginBundle(timeTag);
    *theStream << osc::BeginMessage(profile) << "alive" << osc::EndMessage;
    writeFrame(profile, frame);
    endBundleAndSend(socket);
}

} // namespace vorntuio
