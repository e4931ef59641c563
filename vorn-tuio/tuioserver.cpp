/*
 * Keeps the touching contacts in two maps, contact to cursor id and cursor id to state, that gain
 * and lose entries together. Adding, moving and removing a contact only change these maps and
 * raise a flag; adding and moving also stamp the cursor with the current frame number. commitFrame
 * then picks a full frame, a keep-alive or nothing, and after that decides on the object bundle
 * and the next frame number. A frame that outgrows one datagram is split into several bundles with
 * the same number.
 */
#include "vorn-tuio/tuioserver.h"

#include "platform/systemclock.h"

#include <oscpack/ip/UdpSocket.h>

#include <arpa/inet.h>
#include <netdb.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace vorntuio {

namespace {
const char* const kCursorAddress = TuioBundleWriter::kCursorProfile;
const char* const kObjectAddress = TuioBundleWriter::kObjectProfile;

void writeError(const std::string& line)
{
    std::fputs((line + '\n').c_str(), stderr);
    std::fflush(stderr);
}

// The host's first IPv4 address, in host byte order. oscpack's own lookup would give 0.0.0.0
// (this machine) for a name it cannot resolve.
unsigned long ipv4Address(const QByteArray& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.constData(), nullptr, &hints, &found);
    if (error != 0 || !found)
        throw std::runtime_error("cannot resolve " + host.toStdString() + " to an IPv4 address");
    // Copied before the list is freed; sin_addr is in network byte order and has to be swapped.
    const unsigned long address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return address;
}

std::string contactText(int deviceID, int cursorIndex)
{
    return "deviceID = " + std::to_string(deviceID) + ", cursorIndex: " + std::to_string(cursorIndex);
}
}

int TUIOServer::theIdleBundleMs = 1000;

TUIOServer::TUIOServer(const QByteArray& host, int port, int packetSize)
{
    try {
        // oscpack would wrap the port to 16 bits.
        if (port < 1 || port > 65535)
            throw std::out_of_range("port " + std::to_string(port) + " outside 1..65535");
        theSocket = std::make_unique<UdpTransmitSocket>(IpEndpointName(ipv4Address(host), port));
        theWriter = std::make_unique<TuioBundleWriter>(packetSize);
    } catch (const std::exception&) {
        writeError("Failed to create OSC socket.  TUIOServer is not initialized!");
        // The socket may exist although the writer failed; clearing both leaves no half-built
        // server.
        theWriter.reset();
        theSocket.reset();
    }
    theLastSendTime = theLastObjectTime = timeOfDayMilliseconds();
    sendEmptyBundle(kCursorAddress, -1);
    sendEmptyBundle(kObjectAddress, -1);
}

TUIOServer::~TUIOServer()
{
    // An empty alive list tells receivers that no cursor is left. The socket and writer still
    // exist here, as members are destroyed after the destructor's body.
    sendEmptyBundle(kCursorAddress, -1);
    sendEmptyBundle(kObjectAddress, -1);
}

bool TUIOServer::isValid() const
{
    return theSocket && theWriter;
}

int TUIOServer::nextCursorId() const
{
    // The cursors map is ordered by id: the first id that differs from its position is free.
    int id = 0;
    // With ids 0, 1 and 3 the walk stops at key 3 in position 2, so 2 is given out; with no
    // cursors it is 0.
    for (auto it = theCursors.constBegin(); it != theCursors.constEnd() && it.key() == id; ++it)
        ++id;
    return id;
}

void TUIOServer::addCursor(int deviceID, int cursorIndex, double x, double y)
{
    const ContactKey key(deviceID, cursorIndex);
    if (theContacts.contains(key)) {
        writeError("TUIOServer error: attempting to add cursor that already exists, " + contactText(deviceID, cursorIndex));
        return;
    }
    const int id = nextCursorId();
    theContacts.insert(key, id);
    CursorState cursor;
    // Session ids count up with each added cursor, while a cursor id may be given out again once
    // its holder is removed.
    cursor.sessionId = theSessionCounter;
    cursor.cursorId = id;
    cursor.frameStamp = theFrame;
    cursor.motion.startAt(x, y);
    cursor.time = cursor.lastTime = timeOfDayMilliseconds();
    theCursors.insert(id, cursor);
    theChanged = true;
    ++theSessionCounter;
}

void TUIOServer::updateCursor(int deviceID, int cursorIndex, double x, double y)
{
    const auto found = theContacts.constFind(ContactKey(deviceID, cursorIndex));
    if (found == theContacts.constEnd()) {
        writeError("TUIOServer error: attempting to move cursor that does not exist, " + contactText(deviceID, cursorIndex));
        return;
    }
    // The last position stays where the last commit left it: several moves between two commits
    // are one move.
    CursorState& cursor = theCursors[found.value()];
    cursor.motion.x = x;
    cursor.motion.y = y;
    cursor.time = timeOfDayMilliseconds();
    // Marks the cursor for a "set" in the next commit; sendChangedFrame compares this stamp with
    // the frame number.
    cursor.frameStamp = theFrame;
    theChanged = true;
}

void TUIOServer::removeCursor(int deviceID, int cursorIndex)
{
    const auto found = theContacts.find(ContactKey(deviceID, cursorIndex));
    if (found == theContacts.end()) {
        writeError("TUIOServer error: attempting to remove cursor that does not exist, " +
                   contactText(deviceID, cursorIndex));
        return;
    }
    // The id is read through the iterator, so erasing the contact must come second. No message is
    // written for a removal: the cursor is just missing from the next alive list.
    theCursors.remove(found.value());
    theContacts.erase(found);
    theChanged = true;
}

void TUIOServer::beginCursorBundle()
{
    theWriter->beginBundle(ntpTimeTag());
    theWriter->writeAlive(kCursorAddress, qAsConst(theCursors));
    // Every bundle of a frame repeats the whole list: with no room left for a "set" and the
    // "fseq", no bundle of this frame could carry anything.
    if (theWriter->isNearlyFull())
        throw std::length_error("the alive list of " + std::to_string(theCursors.size()) +
                                " cursors fills a whole datagram");
}

void TUIOServer::appendSet(CursorState& cursor)
{
    // The times are in ms and advance takes seconds: 20 ms since the last computation gives 0.02,
    // and a contact not moved since it was added gives 0.
    cursor.motion.advance((cursor.time - cursor.lastTime) / 1000.0);
    cursor.lastTime = cursor.time;
    theWriter->writeSet(cursor.sessionId, cursor.motion);
}

void TUIOServer::endCursorBundle()
{
    theWriter->writeFrame(kCursorAddress, theFrame);
    theWriter->endBundleAndSend(*theSocket);
}

void TUIOServer::sendChangedFrame()
{
    beginCursorBundle();
    for (CursorState& cursor : theCursors) {
        // Tested before each "set", so that the closing "fseq" still has room. The new bundle
        // starts with the alive list again.
        if (theWriter->isNearlyFull()) {
            endCursorBundle();
            beginCursorBundle();
        }
        // Cursors that did not change appear in the alive list alone.
        if (cursor.frameStamp == theFrame)
            appendSet(cursor);
    }
    endCursorBundle();
}

void TUIOServer::commitFrame()
{
    // The bundle methods use the socket and writer unchecked and rely on this test.
    if (!isValid())
        return;
    const double now = timeOfDayMilliseconds();
    bool sent = false;
    try {
        if (theChanged) {
            sendChangedFrame();
            sent = true;
        } else if (now - theLastSendTime > theIdleBundleMs) {
            beginCursorBundle();
            endCursorBundle();
            sent = true;
        }
    } catch (const std::exception& e) {
        // oscpack throws when the buffer is full; the frame thread must go on.
        writeError("TUIOServer error: frame " + std::to_string(theFrame) + " dropped: " + e.what());
        sent = false;
        theLastSendTime = now; // the keep-alive would fail alike: once a second is enough
    }
    if (sent)
        theLastSendTime = now;
    // Cleared after a dropped frame too, so that frame is not tried again on the next tick.
    theChanged = false;
    if (now - theLastObjectTime > theIdleBundleMs) {
        sendEmptyBundle(kObjectAddress, theFrame);
        theLastObjectTime = now;
        // An object bundle uses up a number even when no cursor bundle went out; when both go out
        // they share one, and the number rises once.
        ++theFrame;
    } else if (sent) {
        ++theFrame;
    }
}

void TUIOServer::sendEmptyBundle(const char* address, int frame)
{
    if (!isValid())
        return;
    theWriter->sendEmptyBundle(*theSocket, ntpTimeTag(), address, frame);
}

} // namespace vorntuio
