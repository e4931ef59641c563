#include "vorn-gestures/input/tuioserver.h"

#include <QDateTime>
#include <QtDebug>

#include <oscpack/ip/NetworkingUtils.h>
#include <oscpack/ip/UdpSocket.h>
#include <oscpack/osc/OscOutboundPacketStream.h>

#include <algorithm>
#include <cmath>

namespace vorngestures {

namespace {
const char* const kCursorProfile = "/tuio/2Dcur";
const char* const kObjectProfile = "/tuio/2Dobj";

double wallClockMs()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}
}

TUIOServer::TUIOServer(const QString& host, int port, int bufferSize, Clock clock)
    : theClock(clock ? std::move(clock) : Clock(&wallClockMs))
    , theBufferSize(std::clamp(bufferSize, kMinimumBufferSize, kMaximumBufferSize))
{
    try {
        const unsigned long address = GetHostByName(host.toLocal8Bit().constData());
        theSocket = std::make_unique<UdpTransmitSocket>(IpEndpointName(address, port));
    } catch (const std::exception&) {
        qWarning("Failed to create OSC socket.  TUIOServer is not initialized!");
        theSocket.reset();
    }
    theBuffer.reset(new char[size_t(theBufferSize)]);
    theStream = std::make_unique<osc::OutboundPacketStream>(theBuffer.get(), size_t(theBufferSize));
    theLastCursorFrame = theLastObjectFrame = now();
    sendEmptyFrames();
}

TUIOServer::~TUIOServer()
{
    sendEmptyFrames();
}

double TUIOServer::now() const
{
    return theClock();
}

bool TUIOServer::ready() const
{
    return theSocket && theStream && theBuffer;
}

void TUIOServer::beginBundle()
{
    theStream->Clear();
    *theStream << osc::BeginBundleImmediate;
}

void TUIOServer::sendBundle()
{
    *theStream << osc::EndBundle;
    try {
        theSocket->Send(theStream->Data(), theStream->Size());
    } catch (const std::exception&) {
        // A send error is not reported: the next frame says everything again.
    }
}

void TUIOServer::aliveMessage()
{
    *theStream << osc::BeginMessage(kCursorProfile) << "alive";
    for (const Cursor& cursor : qAsConst(theCursors))
        *theStream << osc::int32(cursor.sessionId);
    *theStream << osc::EndMessage;
}

void TUIOServer::frameMessage(int frame)
{
    *theStream << osc::BeginMessage(kCursorProfile) << "fseq" << osc::int32(frame) << osc::EndMessage;
}

void TUIOServer::setMessage(Cursor& cursor)
{
    double dt = cursor.lastUpdate - cursor.lastVelocityTime;
    if (dt <= 0)
        dt = 1;
    const double dx = cursor.x - cursor.lastX;
    const double dy = cursor.y - cursor.lastY;
    cursor.velocityX = dx / dt;
    cursor.velocityY = dy / dt;
    cursor.speed = std::sqrt(dx * dx + dy * dy) / dt;
    cursor.acceleration = (cursor.speed - cursor.lastSpeed) / dt;
    cursor.lastX = cursor.x;
    cursor.lastY = cursor.y;
    cursor.lastSpeed = cursor.speed;
    cursor.lastVelocityTime = cursor.lastUpdate;
    *theStream << osc::BeginMessage(kCursorProfile) << "set" << osc::int32(cursor.sessionId) << float(cursor.x)
               << float(cursor.y) << float(cursor.velocityX) << float(cursor.velocityY) << float(cursor.acceleration)
               << osc::EndMessage;
}

void TUIOServer::sendEmptyFrames()
{
    if (!ready())
        return;
    try {
        beginBundle();
        *theStream << osc::BeginMessage(kCursorProfile) << "alive" << osc::EndMessage;
        *theStream << osc::BeginMessage(kCursorProfile) << "fseq" << osc::int32(-1) << osc::EndMessage;
        sendBundle();
        beginBundle();
        *theStream << osc::BeginMessage(kObjectProfile) << "alive" << osc::EndMessage;
        *theStream << osc::BeginMessage(kObjectProfile) << "fseq" << osc::int32(-1) << osc::EndMessage;
        sendBundle();
    } catch (const osc::Exception&) {
    }
}

void TUIOServer::sendFrame()
{
    beginBundle();
    aliveMessage();
    for (Cursor& cursor : theCursors) {
        if (int(theStream->Capacity() - theStream->Size()) <= kSplitRoom) {
            frameMessage(theFrame);
            sendBundle();
            beginBundle();
            aliveMessage();
        }
        if (cursor.frameStamp == theFrame)
            setMessage(cursor);
    }
    frameMessage(theFrame);
    sendBundle();
}

void TUIOServer::addCursor(int cursorId, double x, double y)
{
    if (theCursors.contains(cursorId)) {
        qWarning().nospace() << "TUIOServer error: attempting to add cursor that already exists, cursorID = " << cursorId;
        return;
    }
    Cursor cursor;
    cursor.sessionId = theSession++;
    cursor.cursorId = cursorId;
    cursor.frameStamp = theFrame;
    cursor.x = cursor.lastX = x;
    cursor.y = cursor.lastY = y;
    cursor.lastUpdate = cursor.lastVelocityTime = now();
    theCursors.insert(cursorId, cursor);
    theChanged = true;
}

void TUIOServer::updateCursor(int cursorId, double x, double y)
{
    const auto found = theCursors.find(cursorId);
    if (found == theCursors.end()) {
        qWarning().nospace() << "TUIOServer error: attempting to move cursor that does not exist, cursorID = " << cursorId;
        return;
    }
    found->x = x;
    found->y = y;
    found->lastUpdate = now();
    found->frameStamp = theFrame;
    theChanged = true;
}

void TUIOServer::removeCursor(int cursorId)
{
    if (theCursors.remove(cursorId) == 0) {
        qWarning().nospace() << "TUIOServer error: attempting to remove cursor that does not exist, cursorID = " << cursorId;
        return;
    }
    theChanged = true;
}

void TUIOServer::commitFrame()
{
    const double time = now();
    if (ready()) {
        try {
            if (theChanged) {
                sendFrame();
                theLastCursorFrame = time;
            } else if (time - theLastCursorFrame > kKeepAliveMs) {
                beginBundle();
                aliveMessage();
                frameMessage(theFrame);
                sendBundle();
                theLastCursorFrame = time;
            }
            if (time - theLastObjectFrame > kKeepAliveMs) {
                beginBundle();
                *theStream << osc::BeginMessage(kObjectProfile) << "alive" << osc::EndMessage;
                *theStream << osc::BeginMessage(kObjectProfile) << "fseq" << osc::int32(theFrame) << osc::EndMessage;
                sendBundle();
                theLastObjectFrame = time;
            }
        } catch (const osc::Exception&) {
            // An alive list longer than a bundle holds: the frame is dropped, not the process.
            qWarning() << "TUIOServer: frame" << theFrame << "does not fit into a bundle of" << theBufferSize
                       << "bytes; not sent";
        }
    }
    theChanged = false;
    ++theFrame;
}

} // namespace vorngestures
