/*
 * Turns cursor messages from checked OSC datagrams into listener calls, one frame at a time. The
 * set and alive messages gather in a pending frame per sender, and the fseq message that closes
 * the frame either commits it or drops it as late. A commit compares the pending data with the
 * live cursors and reports removals, then additions and updates, then a refresh. theMutex guards
 * cursors and listeners and stays held during the callbacks; the pending frames are used without
 * it, so packets must be processed by one thread at a time.
 */
#include "appkit/tuioclient/tuioframereader.h"

#include "appkit/tuioclient/oscpacketcheck.h"

#include <oscpack/ip/IpEndpointName.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace TUIO {

namespace {
// A frame up to this much older than the last one taken is late; one older still means the source
// started again.
constexpr int kLateFrames = 100;
}

TuioFrameReader::TuioFrameReader()
    : theStart(std::chrono::steady_clock::now())
{
}

void TuioFrameReader::addListener(TuioListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(theMutex);
    if (std::find(theListeners.begin(), theListeners.end(), listener) == theListeners.end())
        theListeners.push_back(listener);
}

void TuioFrameReader::removeListener(TuioListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(theMutex);
    theListeners.erase(std::remove(theListeners.begin(), theListeners.end(), listener), theListeners.end());
}

void TuioFrameReader::removeAllListeners()
{
    std::lock_guard<std::recursive_mutex> lock(theMutex);
    theListeners.clear();
}

std::list<TuioCursor> TuioFrameReader::cursors() const
{
    std::lock_guard<std::recursive_mutex> lock(theMutex);
    std::list<TuioCursor> copies;
    for (const auto& entry : theCursors)
        copies.push_back(*entry.second);
    return copies;
}

// Takes no lock, so it must not overlap with packet processing on another thread.
std::size_t TuioFrameReader::pendingSetCount() const
{
    std::size_t count = 0;
    for (const auto& entry : thePending)
        count += entry.second.sets.size();
    return count;
}

void TuioFrameReader::ProcessPacket(const char* data, int size, const IpEndpointName& sender)
{
    // Any host that reaches the port may send anything, and oscpack trusts the sizes inside a
    // packet. One it still refuses would throw out of the receiving thread and end the process.
    if (size <= 0 || !OscPacketCheck::isWellFormed(data, std::size_t(size)))
        return;
    try {
        // An exception here ends this datagram only; messages already handled from the same bundle
        // keep their effect.
        osc::OscPacketListener::ProcessPacket(data, size, sender);
    } catch (const osc::Exception&) {
    }
}

void TuioFrameReader::ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName& sender)
{
    if (std::strcmp(message.AddressPattern(), "/tuio/2Dcur") != 0)
        return;
    // Caught per message, so that the rest of a bundle is still read.
    try {
        osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
        const char* command = nullptr;
        arguments >> command;
        if (std::strcmp(command, "set") == 0)
            readSet(arguments, pendingFrame(sender));
        else if (std::strcmp(command, "alive") == 0)
            readAlive(message, pendingFrame(sender));
        else if (std::strcmp(command, "fseq") == 0)
            readFrame(arguments, sender);
    } catch (const osc::Exception&) {
        // A message of another shape than the profile's is ignored.
    }
}

TuioFrameReader::PendingFrame& TuioFrameReader::pendingFrame(const IpEndpointName& sender)
{
    const SenderKey key(sender.address, sender.port);
    auto found = thePending.find(key);
    if (found == thePending.end()) {
        // When the table is full, a new sender displaces the one heard longest ago, along with its
        // alive list and sets. lastHeard is a running count, not a time.
        if (thePending.size() >= kMostSenders) {
            const auto oldest = std::min_element(thePending.begin(), thePending.end(), [](const auto& a, const auto& b) {
                return a.second.lastHeard < b.second.lastHeard;
            });
            thePending.erase(oldest);
        }
        found = thePending.emplace(key, PendingFrame()).first;
    }
    found->second.lastHeard = ++theHeardCount;
    return found->second;
}

void TuioFrameReader::readSet(osc::ReceivedMessageArgumentStream& arguments, PendingFrame& frame)
{
    osc::int32 session = 0;
    CursorValues values;
    // Throws on a missing or mistyped value before anything is stored. A second set for the same
    // session replaces the first, even when the frame is full.
    arguments >> session >> values.x >> values.y >> values.xSpeed >> values.ySpeed >> values.acceleration;
    // A frame that never ends must not keep every session it names.
    auto found = frame.sets.find(session);
    if (found != frame.sets.end())
        found->second = values;
    else if (frame.sets.size() < kMostFrameSets)
        frame.sets.emplace(session, values);
}

void TuioFrameReader::readAlive(const osc::ReceivedMessage& message, PendingFrame& frame)
{
    // The new list replaces the old one. An alive message that names no session leaves it empty,
    // so the commit removes every cursor.
    frame.alive.clear();
    auto argument = message.ArgumentsBegin();
    // The first argument is the command itself and is skipped.
    for (++argument; argument != message.ArgumentsEnd(); ++argument)
        frame.alive.push_back(argument->AsInt32());
    // commitFrame looks sessions up by binary search, which needs this order.
    std::sort(frame.alive.begin(), frame.alive.end());
}

void TuioFrameReader::readFrame(osc::ReceivedMessageArgumentStream& arguments, const IpEndpointName& sender)
{
    osc::int32 number = 0;
    // Read before the frame is looked up, so an fseq without a number leaves the pending sets as
    // they are.
    arguments >> number;
    // The alive list stays for the sender's next frame; the sets were this frame's.
    PendingFrame& frame = pendingFrame(sender);
    if (takesFrame(number)) {
        commitFrame(frame);
        // A frame numbered -1 is taken without moving the number that later frames are compared
        // with.
        if (number != -1)
            theLastFrame = number;
    }
    frame.sets.clear();
}

// After frame 500, 501 is taken, 500 and 400 are dropped, and 399, being 101 older, is taken as a
// restart from which the comparison goes on.
bool TuioFrameReader::takesFrame(osc::int32 frame) const
{
    if (frame == -1 || frame > theLastFrame)
        return true;
    // In 64 bits: frame numbers a whole 32-bit range apart.
    return std::int64_t(theLastFrame) - frame > kLateFrames;
}

TuioTime TuioFrameReader::now() const
{
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - theStart);
    // For example, 2500000 microseconds become 2 seconds and 500000 microseconds.
    return TuioTime(long(elapsed.count() / 1000000), long(elapsed.count() % 1000000));
}

int TuioFrameReader::lowestFreeCursorId() const
{
    std::set<int> taken;
    for (const auto& entry : theCursors)
        taken.insert(entry.second->getCursorID());
    // With ids 0, 1 and 3 taken the result is 2.
    int id = 0;
    while (taken.count(id))
        ++id;
    return id;
}

void TuioFrameReader::commitFrame(const PendingFrame& frame)
{
    const auto isAlive = [&frame](long session) {
        return std::binary_search(frame.alive.begin(), frame.alive.end(), session);
    };
    // The mutex is recursive, so a listener may call cursors() from a callback. It must not add or
    // remove listeners there, as the loops below walk that list.
    std::lock_guard<std::recursive_mutex> lock(theMutex);
    const TuioTime time = now();
    // Removed cursors leave the map before any callback, so cursors() no longer lists them, yet
    // they are kept here so that the pointers given to listeners stay valid until this function
    // returns.
    std::vector<std::unique_ptr<TuioCursor>> removed;
    for (auto entry = theCursors.begin(); entry != theCursors.end();) {
        if (isAlive(entry->first)) {
            ++entry;
            continue;
        }
        removed.push_back(std::move(entry->second));
        entry = theCursors.erase(entry);
    }
    // Removals come first, so their cursor ids and places are free for sessions that begin in the
    // same frame.
    for (const auto& cursor : removed) {
        for (TuioListener* listener : theListeners)
            listener->removeTuioCursor(cursor.get());
    }
    // A live session without a set keeps its values and is not reported; a set for a session
    // missing from the alive list is ignored.
    for (const auto& set : frame.sets) {
        if (!isAlive(set.first))
            continue;
        const CursorValues& values = set.second;
        auto found = theCursors.find(set.first);
        if (found == theCursors.end()) {
            if (theCursors.size() >= kMostCursors)
                continue;
            auto cursor = std::make_unique<TuioCursor>(set.first, lowestFreeCursorId(), values.x, values.y);
            cursor->update(time, values.x, values.y, values.xSpeed, values.ySpeed, values.acceleration);
            TuioCursor* added = cursor.get();
            // Stored before the callbacks, so that a listener calling cursors() already finds it.
            theCursors.emplace(set.first, std::move(cursor));
            for (TuioListener* listener : theListeners)
                listener->addTuioCursor(added);
        } else if (found->second->update(time, values.x, values.y, values.xSpeed, values.ySpeed,
                                         values.acceleration)) {
            for (TuioListener* listener : theListeners)
                listener->updateTuioCursor(found->second.get());
        }
    }
    // Sent for each committed frame, even one that changed no cursor.
    for (TuioListener* listener : theListeners)
        listener->refresh(time);
}

} // namespace TUIO
