#pragma once

// The 2D cursor profile read out of OSC datagrams: the live cursors of the sources and each
// frame's changes, reported to the listeners. A frame is what a sender says (alive, sets) until
// its fseq; frames are taken in the order of their numbers: one older than the last taken (by at
// most 100) is dropped as late; -1 marks a frame without a number, always taken.
//
// What a sender has said of a frame without ending it waits per sender and is bounded: a frame
// keeps at most kMostFrameSets sessions' sets, at most kMostSenders senders have a frame waiting
// (the one heard from least recently is forgotten), and at most kMostCursors cursors live.

#include "appkit/tuioclient/tuiocursor.h"
#include "appkit/tuioclient/tuiolistener.h"

#include <oscpack/osc/OscPacketListener.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace TUIO {

class TuioFrameReader : public osc::OscPacketListener
{
public:
    static constexpr std::size_t kMostFrameSets = 1024;
    static constexpr std::size_t kMostSenders = 16;
    static constexpr std::size_t kMostCursors = 1024;

    TuioFrameReader();

    void addListener(TuioListener* listener);
    void removeListener(TuioListener* listener);
    void removeAllListeners();
    // Copies of the live cursors, in ascending session id.
    std::list<TuioCursor> cursors() const;
    // The sets waiting for their frames' ends, of every sender (receiving thread).
    std::size_t pendingSetCount() const;

    // One datagram from a sender, on the receiving thread (one thread at a time). A datagram
    // whose structure is not whole is dropped before oscpack reads it.
    void ProcessPacket(const char* data, int size, const IpEndpointName& sender) override;

protected:
    void ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName& sender) override;

private:
    struct CursorValues
    {
        float x = 0, y = 0, xSpeed = 0, ySpeed = 0, acceleration = 0;
    };
    // What a sender has said of the frame it has not ended yet; its last alive list stays.
    struct PendingFrame
    {
        std::map<long, CursorValues> sets;
        std::vector<long> alive; // sorted
        std::uint64_t lastHeard = 0;
    };
    using SenderKey = std::pair<unsigned long, int>;

    PendingFrame& pendingFrame(const IpEndpointName& sender);
    void readSet(osc::ReceivedMessageArgumentStream& arguments, PendingFrame& frame);
    void readAlive(const osc::ReceivedMessage& message, PendingFrame& frame);
    void readFrame(osc::ReceivedMessageArgumentStream& arguments, const IpEndpointName& sender);
    bool takesFrame(osc::int32 frame) const;
    TuioTime now() const;
    int lowestFreeCursorId() const;
    void commitFrame(const PendingFrame& frame);

    const std::chrono::steady_clock::time_point theStart;
    mutable std::recursive_mutex theMutex; // the listeners and cursors; held while listeners are told
    std::vector<TuioListener*> theListeners;
    std::map<long, std::unique_ptr<TuioCursor>> theCursors;
    // Receiving thread only.
    std::map<SenderKey, PendingFrame> thePending;
    std::uint64_t theHeardCount = 0;
    osc::int32 theLastFrame = -1;
};

} // namespace TUIO
