#include "tuiosender.h"

#include <oscpack/ip/UdpSocket.h>
#include <oscpack/osc/OscOutboundPacketStream.h>

namespace tuiotest {

class TuioSender::Socket : public UdpTransmitSocket
{
public:
    explicit Socket(int port)
        : UdpTransmitSocket(IpEndpointName("127.0.0.1", port))
    {
    }
};

TuioSender::TuioSender(int port)
    : theSocket(std::make_unique<Socket>(port))
{
}

// Defaulted here because unique_ptr can delete Socket only where it is a complete type.
TuioSender::~TuioSender() = default;

void TuioSender::sendFrame(const QList<int>& alive, const QList<Cursor>& sets, int frame)
{
    // oscpack throws when a bundle outgrows this buffer, so a frame's cursors must fit.
    char buffer[4096];
    osc::OutboundPacketStream stream(buffer, sizeof buffer);
    stream << osc::BeginBundleImmediate;
    stream << osc::BeginMessage("/tuio/2Dcur") << "alive";
    for (int session : alive)
        stream << osc::int32(session);
    stream << osc::EndMessage;
    for (const Cursor& cursor : sets)
        stream << osc::BeginMessage("/tuio/2Dcur") << "set" << osc::int32(cursor.session) << cursor.x << cursor.y
               << 0.0f << 0.0f << 0.0f << osc::EndMessage;
    stream << osc::BeginMessage("/tuio/2Dcur") << "fseq" << osc::int32(frame) << osc::EndMessage;
    stream << osc::EndBundle;
    theSocket->Send(stream.Data(), stream.Size());
}

} // namespace tuiotest
