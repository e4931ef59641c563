/*
 * Receives OSC datagrams on a background thread and sends TUIO frames. Runner owns the socket and
 * its thread; a packet goes through Listener to decode and then to add, which stores it under
 * theMutex and wakes waitForCount. The reading methods take the same mutex, so a test may call
 * them while packets arrive. OscSender shares none of this state.
 */
#include "oscreceiver.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QUdpSocket>

#include <oscpack/ip/UdpSocket.h>
#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscPacketListener.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// Calls itself for each bundle element, so a bundle of two messages and an inner bundle of one
// gives three entries, in packet order.
void decode(const osc::ReceivedPacket& packet, QList<OscReceiver::Message>& messages)
{
    if (packet.IsBundle()) {
        const osc::ReceivedBundle bundle(packet);
        for (auto element = bundle.ElementsBegin(); element != bundle.ElementsEnd(); ++element)
            decode(osc::ReceivedPacket(element->Contents(), element->Size()), messages);
        return;
    }
    const osc::ReceivedMessage message(packet);
    OscReceiver::Message decoded;
    decoded.address = QString::fromLatin1(message.AddressPattern());
    for (auto argument = message.ArgumentsBegin(); argument != message.ArgumentsEnd(); ++argument) {
        // Arguments of other types are dropped and later ones move up: an int32, a blob and a
        // float give two entries.
        if (argument->IsString())
            decoded.arguments << QString::fromLatin1(argument->AsString());
        else if (argument->IsInt32())
            decoded.arguments << int(argument->AsInt32());
        else if (argument->IsFloat())
            decoded.arguments << argument->AsFloat();
    }
    messages.append(decoded);
}
}

class OscReceiver::Listener : public PacketListener
{
public:
    explicit Listener(OscReceiver* owner)
        : theOwner(owner)
    {
    }
    void ProcessPacket(const char* data, int size, const IpEndpointName&) override
    {
        Datagram datagram;
        datagram.size = size;
        // An exception leaving this thread would end the program. A datagram that fails to decode
        // is still added, with its size and the messages read before the failure, so waitForCount
        // counts it.
        try {
            decode(osc::ReceivedPacket(data, size), datagram.messages);
        } catch (const osc::Exception&) {
        }
        theOwner->add(datagram);
    }

private:
    OscReceiver* theOwner;
};

class OscReceiver::Runner
{
public:
    Runner(OscReceiver* owner, int port)
        : theListener(owner)
        , theSocket(IpEndpointName("127.0.0.1", port), &theListener)
        , theThread([this] {
            theSocket.Run();
            // Tells the destructor that the loop has ended and no further break is needed.
            theRunning.store(false);
        })
    {
    }
    ~Runner()
    {
        // oscpack forgets a break that comes before its loop began: break until it has ended.
        while (theRunning.load()) {
            theSocket.AsynchronousBreak();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        theThread.join();
    }

private:
    // The order of these members matters: the thread comes last, so the listener, socket and flag
    // exist before it runs. If the socket's constructor throws, no thread has been started.
    Listener theListener;
    UdpListeningReceiveSocket theSocket;
    std::atomic<bool> theRunning{true};
    std::thread theThread;
};

OscReceiver::OscReceiver() = default;

OscReceiver::~OscReceiver()
{
    // The thread first: it adds to the list that goes next.
    theRunner.reset();
}

bool OscReceiver::start()
{
    // freePort releases its port on return, so another process can take it before Runner binds;
    // that failure makes start return false.
    thePort = freePort();
    try {
        theRunner = std::make_unique<Runner>(this, thePort);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void OscReceiver::add(const Datagram& datagram)
{
    QMutexLocker lock(&theMutex);
    theDatagrams.append(datagram);
    theArrived.wakeAll();
}

QList<OscReceiver::Datagram> OscReceiver::datagrams() const
{
    QMutexLocker lock(&theMutex);
    return theDatagrams;
}

bool OscReceiver::waitForCount(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&theMutex);
    // wait releases theMutex while it sleeps, so add can append. The count and the time left are
    // worked out again after each wake: 2000 ms into a 5000 ms limit, the next wait is at most
    // 3000 ms.
    while (theDatagrams.size() < count) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        theArrived.wait(&theMutex, quint64(left));
    }
    return true;
}

void OscReceiver::clear()
{
    QMutexLocker lock(&theMutex);
    theDatagrams.clear();
}

int OscReceiver::freePort()
{
    QUdpSocket probe;
    // Port 0 lets the system choose a free port; the probe socket closes when the function
    // returns.
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.localPort();
}

class OscSender::Socket : public UdpTransmitSocket
{
public:
    explicit Socket(int port)
        : UdpTransmitSocket(IpEndpointName("127.0.0.1", port))
    {
    }
};

OscSender::OscSender(int port)
    : theSocket(std::make_unique<Socket>(port))
{
}

// Defined here, where Socket is a complete type, as the deletion by unique_ptr requires.
OscSender::~OscSender() = default;

void OscSender::sendFrame(const QList<int>& alive, const QList<Cursor>& sets, int frame)
{
    // Holds the whole bundle. A set message takes 56 bytes in it, so 80 cursors (4480 bytes) do
    // not fit; the stream then throws before anything is sent.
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
