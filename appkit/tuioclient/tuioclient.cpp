/*
 * Receives UDP datagrams on a separate thread and feeds them to a frame reader, whose listeners
 * are therefore called on that thread. TuioClient forwards its calls to one Receiver that lives as
 * long as the client, so the listeners and the last known cursors outlast a disconnect and are
 * still there after the next connect.
 */
#include "appkit/tuioclient/tuioclient.h"

#include "appkit/tuioclient/tuioframereader.h"

#include <oscpack/ip/UdpSocket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace TUIO {

// The socket and its receive thread, which hands every datagram to the frame reader.
class TuioClient::Receiver
{
public:
    explicit Receiver(int port)
        : thePort(port)
    {
    }

    ~Receiver() { stop(); }

    bool start()
    {
        try {
            theSocket = std::make_unique<UdpListeningReceiveSocket>(
                IpEndpointName(IpEndpointName::ANY_ADDRESS, thePort), &theReader);
        } catch (const std::exception& error) {
            std::lock_guard<std::mutex> lock(theErrorMutex);
            theError = error.what();
            theSocket.reset();
            return false;
        }
        theConnected = true;
        // Set before the thread exists, so that a stop() straight after start() sees a loop to
        // break instead of going directly to the join.
        theRunning = true;
        theThread = std::thread([this] {
            theSocket->Run();
            std::lock_guard<std::mutex> lock(theRunMutex);
            theRunning = false;
            theRunEnded.notify_all();
        });
        return true;
    }

    // Must not run on the receiving thread, thus not from a listener: it waits for that thread to
    // leave Run(). Without a socket it returns at once, so the destructor may follow an earlier
    // disconnect.
    void stop()
    {
        if (!theSocket)
            return;
        // A break that comes before the receive loop has begun is forgotten by it: break until the
        // loop has ended.
        std::unique_lock<std::mutex> lock(theRunMutex);
        while (theRunning) {
            theSocket->AsynchronousBreak();
            // Waiting releases the mutex, which the thread needs to report its end; after 10 ms
            // without that report the break is sent again.
            theRunEnded.wait_for(lock, std::chrono::milliseconds(10));
        }
        lock.unlock();
        theThread.join();
        theSocket.reset();
        theConnected = false;
    }

    bool connected() const { return theConnected; }

    std::string error() const
    {
        std::lock_guard<std::mutex> lock(theErrorMutex);
        return theError;
    }

    TuioFrameReader& reader() { return theReader; }

private:
    const int thePort;
    // Declared before the socket, which is given its address, so that it is destroyed after it.
    TuioFrameReader theReader;
    std::unique_ptr<UdpListeningReceiveSocket> theSocket;
    std::thread theThread;
    std::mutex theRunMutex;
    std::condition_variable theRunEnded;
    bool theRunning = false; // under theRunMutex
    // Atomic because connected() reads it without a lock.
    std::atomic<bool> theConnected{false};
    mutable std::mutex theErrorMutex;
    std::string theError;
};

TuioClient::TuioClient(int port)
    : thePort(port)
    , theReceiver(std::make_unique<Receiver>(port))
{
}

TuioClient::~TuioClient()
{
    disconnect();
}

void TuioClient::addTuioListener(TuioListener* listener)
{
    theReceiver->reader().addListener(listener);
}

void TuioClient::removeTuioListener(TuioListener* listener)
{
    theReceiver->reader().removeListener(listener);
}

void TuioClient::removeAllTuioListeners()
{
    theReceiver->reader().removeAllListeners();
}

void TuioClient::connect()
{
    if (!theReceiver->connected())
        theReceiver->start();
}

void TuioClient::disconnect()
{
    theReceiver->stop();
}

bool TuioClient::isConnected() const
{
    return theReceiver->connected();
}

std::string TuioClient::lastError() const
{
    return theReceiver->error();
}

std::list<TuioCursor> TuioClient::getTuioCursors() const
{
    return theReceiver->reader().cursors();
}

} // namespace TUIO
