/*
 * Receives TUIO cursor messages over UDP and turns them into add, update, remove and refresh calls
 * on the registered listeners. TuioClient forwards its calls to a Receiver, which owns the socket,
 * the receive thread and the cursor table. The set and alive messages are held back on the receive
 * thread until an fseq message closes the frame, and then the whole frame is applied to the table
 * at once. Listeners run on the receive thread with theMutex held, so a slow one delays reception
 * and callers that want the cursors.
 */
#include "tuio/tuioclient.h"

#include <oscpack/ip/UdpSocket.h>
#include <oscpack/osc/OscPacketListener.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace TUIO {

namespace {
// A frame up to this much older than the last one taken is late; one older still means the source
// started again.
constexpr int kLateFrames = 100;

struct CursorValues
{
    float x = 0, y = 0, xSpeed = 0, ySpeed = 0, acceleration = 0;
};
}

// Decodes the packets on the receive thread and keeps the cursor table.
class TuioClient::Receiver : public osc::OscPacketListener
{
public:
    explicit Receiver(int port)
        : thePort(port)
        , theStart(std::chrono::steady_clock::now())
    {
    }

    ~Receiver() override { stop(); }

    // The socket's constructor binds the port, so a port that cannot be bound ends in the catch,
    // which leaves the text for error() and no socket. Must not run while theThread is joinable;
    // connect() sees to that by testing connected().
    bool start()
    {
        try {
            theSocket = std::make_unique<UdpListeningReceiveSocket>(
                IpEndpointName(IpEndpointName::ANY_ADDRESS, thePort), this);
        } catch (const std::exception& error) {
            std::lock_guard<std::recursive_mutex> lock(theMutex);
            theError = error.what();
            theSocket.reset();
            return false;
        }
        theConnected = true;
        // Set before the thread exists, so that a stop() following at once sees a running loop and
        // waits for its end.
        theRunning = true;
        theThread = std::thread([this] {
            theSocket->Run();
            std::lock_guard<std::mutex> lock(theRunMutex);
            theRunning = false;
            theRunEnded.notify_all();
        });
        return true;
    }

    // Returns at once without a socket, so it may be called repeatedly. It joins the receive
    // thread and therefore must be called from another one, not from a listener's callback.
    void stop()
    {
        if (!theSocket)
            return;
        // A break that comes before the receive loop has begun is forgotten by it: break until the
        // loop has ended.
        std::unique_lock<std::mutex> lock(theRunMutex);
        while (theRunning) {
            theSocket->AsynchronousBreak();
            // Waiting releases theRunMutex, which the thread needs to clear theRunning; the 10 ms
            // limit brings another break if this one was lost.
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
        std::lock_guard<std::recursive_mutex> lock(theMutex);
        return theError;
    }

    void addListener(TuioListener* listener)
    {
        std::lock_guard<std::recursive_mutex> lock(theMutex);
        if (std::find(theListeners.begin(), theListeners.end(), listener) == theListeners.end())
            theListeners.push_back(listener);
    }

    // Once this has returned on a thread other than the receive thread, the listener gets no more
    // calls, as commitFrame() holds the same mutex through its callbacks. Listeners are not owned:
    // remove one before destroying it.
    void removeListener(TuioListener* listener)
    {
        std::lock_guard<std::recursive_mutex> lock(theMutex);
        theListeners.erase(std::remove(theListeners.begin(), theListeners.end(), listener), theListeners.end());
    }

    void removeAllListeners()
    {
        std::lock_guard<std::recursive_mutex> lock(theMutex);
        theListeners.clear();
    }

    std::list<TuioCursor> cursors() const
    {
        std::lock_guard<std::recursive_mutex> lock(theMutex);
        std::list<TuioCursor> copies;
        for (const auto& entry : theCursors)
            copies.push_back(*entry.second);
        return copies;
    }

protected:
    // A datagram oscpack cannot parse (a truncated bundle, a bad size) would throw out of the
    // receive thread and end the process: it is dropped.
    void ProcessPacket(const char* data, int size, const IpEndpointName& remote) override
    {
        try {
            osc::OscPacketListener::ProcessPacket(data, size, remote);
        } catch (const osc::Exception&) {
        }
    }

    void ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName&) override
    {
        if (std::strcmp(message.AddressPattern(), "/tuio/2Dcur") != 0)
            return;
        try {
            osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
            const char* command = nullptr;
            arguments >> command;
            if (std::strcmp(command, "set") == 0)
                readSet(arguments);
            else if (std::strcmp(command, "alive") == 0)
                readAlive(message);
            else if (std::strcmp(command, "fseq") == 0)
                readFrame(arguments);
        } catch (const osc::Exception&) {
            // A message of another shape than the profile's is ignored.
        }
    }

private:
    // The values are stored after all six arguments have been read, so a short or wrongly typed
    // message throws first and leaves the frame unchanged. A second set for a session replaces the
    // first.
    void readSet(osc::ReceivedMessageArgumentStream& arguments)
    {
        osc::int32 session = 0;
        CursorValues values;
        arguments >> session >> values.x >> values.y >> values.xSpeed >> values.ySpeed >> values.acceleration;
        theFrameSets[session] = values;
    }

    void readAlive(const osc::ReceivedMessage& message)
    {
        theFrameAlive.clear();
        auto argument = message.ArgumentsBegin();
        // The first argument is the command, which ProcessMessage() has already read, so stepping
        // past it stays inside the list. Without ids after it the set stays empty and the frame
        // removes every cursor.
        for (++argument; argument != message.ArgumentsEnd(); ++argument)
            theFrameAlive.insert(argument->AsInt32());
    }

    void readFrame(osc::ReceivedMessageArgumentStream& arguments)
    {
        osc::int32 frame = 0;
        arguments >> frame;
        if (takesFrame(frame)) {
            commitFrame();
            if (frame != -1)
                theLastFrame = frame;
        }
        // The sets of a refused frame go too, or they would be applied with the next one.
        // theFrameAlive stays until another alive message replaces it.
        theFrameSets.clear();
    }

    // With 500 as the last frame, 501 is taken; 500 and 400 are refused as repeated or late
    // (differences 0 and 100); 399 is taken as a restarted source (101). Frame -1 stands outside
    // the order: it is applied, but readFrame() does not record it.
    bool takesFrame(osc::int32 frame) const
    {
        if (frame == -1 || frame > theLastFrame)
            return true;
        return theLastFrame - frame > kLateFrames;
    }

    TuioTime now() const
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - theStart);
        return TuioTime(long(elapsed.count() / 1000000), long(elapsed.count() % 1000000));
    }

    // Ids 0 and 2 in use give 1; an empty table gives 0.
    int lowestFreeCursorId() const
    {
        std::set<int> taken;
        for (const auto& entry : theCursors)
            taken.insert(entry.second->getCursorID());
        int id = 0;
        while (taken.count(id))
            ++id;
        return id;
    }

    void commitFrame()
    {
        std::lock_guard<std::recursive_mutex> lock(theMutex);
        const TuioTime time = now();
        // Keeps the removed cursors alive until the listeners have been told, though the table no
        // longer holds them. Removing comes before adding, so a new cursor can take an id freed in
        // the same frame.
        std::vector<std::unique_ptr<TuioCursor>> removed;
        for (auto entry = theCursors.begin(); entry != theCursors.end();) {
            if (theFrameAlive.count(entry->first)) {
                ++entry;
                continue;
            }
            removed.push_back(std::move(entry->second));
            entry = theCursors.erase(entry);
        }
        for (const auto& cursor : removed) {
            for (TuioListener* listener : theListeners)
                listener->removeTuioCursor(cursor.get());
        }
        for (const auto& set : theFrameSets) {
            // A set whose session the alive list lacks is skipped; otherwise it would add a cursor
            // that the next frame removes again.
            if (!theFrameAlive.count(set.first))
                continue;
            const CursorValues& values = set.second;
            auto found = theCursors.find(set.first);
            if (found == theCursors.end()) {
                auto cursor = std::make_unique<TuioCursor>(set.first, lowestFreeCursorId(), values.x, values.y);
                cursor->update(time, values.x, values.y, values.xSpeed, values.ySpeed, values.acceleration);
                TuioCursor* added = cursor.get();
                theCursors.emplace(set.first, std::move(cursor));
                for (TuioListener* listener : theListeners)
                    listener->addTuioCursor(added);
            } else if (found->second->update(time, values.x, values.y, values.xSpeed, values.ySpeed,
                                             values.acceleration)) {
                for (TuioListener* listener : theListeners)
                    listener->updateTuioCursor(found->second.get());
            }
        }
        for (TuioListener* listener : theListeners)
            listener->refresh(time);
    }

    const int thePort;
    const std::chrono::steady_clock::time_point theStart;
    // Guards theError, theListeners and theCursors. Recursive, so that a listener called from
    // commitFrame() can ask for the cursors without blocking on its own thread.
    mutable std::recursive_mutex theMutex;
    std::unique_ptr<UdpListeningReceiveSocket> theSocket;
    std::thread theThread;
    std::mutex theRunMutex;
    std::condition_variable theRunEnded;
    bool theRunning = false; // under theRunMutex
    std::atomic<bool> theConnected{false};
    std::string theError;
    std::vector<TuioListener*> theListeners;
    std::map<long, std::unique_ptr<TuioCursor>> theCursors;
    // What the frame being received says so far (receive thread only).
    std::map<long, CursorValues> theFrameSets;
    std::set<long> theFrameAlive;
    osc::int32 theLastFrame = -1;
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
    theReceiver->addListener(listener);
}

void TuioClient::removeTuioListener(TuioListener* listener)
{
    theReceiver->removeListener(listener);
}

void TuioClient::removeAllTuioListeners()
{
    theReceiver->removeAllListeners();
}

// Does nothing while connected. After a failed start it can be called again; the reason is in
// lastError().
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
    return theReceiver->cursors();
}

} // namespace TUIO
