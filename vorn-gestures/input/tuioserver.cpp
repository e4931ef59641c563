#include "vorn-gestures/input/tuioserver.h"

#include <QDateTime>
#include <QtDebug>

#include <oscpack/ip/NetworkingUtils.h>
#include <oscpack/ip/UdpSocket.h>
#include <oscpack/osc/OscException.h>

namespace vorngestures {

using vorntuio::TuioBundleWriter;

namespace {
const char* const kCursorProfile = TuioBundleWriter::kCursorProfile;
const char* const kObjectProfile = TuioBundleWriter::kObjectProfile;

double wallClockMs()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}
}

TUIOServer::TUIOServer(const QString& host, int port, int bufferSize, Clock clock)
    : theClock(clock ? std::move(clock) : Clock(&wallClockMs))
    , theWriter(bufferSize)
{
    try {
        const unsigned long address = GetHostByName(host.toLocal8Bit().constData());
        theSocket = std::make_unique<UdpTransmitSocket>(IpEndpointName(address, port));
    } catch (const std::exception&) {
        qWarning("Failed to create OSC socket.  TUIOServer is not initialized!");
        theSocket.reset();
    }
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

void TUIOServer::beginBundle()
{
    theWriter.beginBundle(TuioBundleWriter::kImmediately);
    theWriter.writeAlive(kCursorProfile, qAsConst(theCursors));
}

void TUIOServer::sendBundle()
{
    theWriter.writeFrame(kCursorProfile, theFrame);
    quietly([this] { theWriter.endBundleAndSend(*theSocket); });
}

void TUIOServer::sendEmptyBundle(const char* profile, int frame)
{
    quietly([&] { theWriter.sendEmptyBundle(*theSocket, TuioBundleWriter::kImmediately, profile, frame); });
}

void TUIOServer::quietly(const std::function<void()>& send)
{
    try {
        send();
    } catch (const osc::Exception&) {
        throw; // a full buffer is the caller's to handle
    } catch (const std::exception&) {
        // A send error is not reported: the next frame says everything again.
    }
}

void TUIOServer::setMessage(Cursor& cursor)
{
    cursor.motion.advance(cursor.lastUpdate - cursor.lastVelocityTime);
    cursor.lastVelocityTime = cursor.lastUpdate;
    theWriter.writeSet(cursor.sessionId, cursor.motion);
}

void TUIOServer::sendEmptyFrames()
{
    if (!theSocket)
        return;
    try {
        sendEmptyBundle(kCursorProfile, -1);
        sendEmptyBundle(kObjectProfile, -1);
    } catch (const osc::Exception&) {
    }
}

void TUIOServer::sendFrame()
{
    beginBundle();
    for (Cursor& cursor : theCursors) {
        if (theWriter.isNearlyFull()) {
            sendBundle();
            beginBundle();
        }
        if (cursor.frameStamp == theFrame)
            setMessage(cursor);
    }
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
    cursor.motion.startAt(x, y);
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
    found->motion.x = x;
    found->motion.y = y;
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
    if (theSocket) {
        try {
            if (theChanged) {
                sendFrame();
                theLastCursorFrame = time;
            } else if (time - theLastCursorFrame > kKeepAliveMs) {
                beginBundle();
                sendBundle();
                theLastCursorFrame = time;
            }
            if (time - theLastObjectFrame > kKeepAliveMs) {
                sendEmptyBundle(kObjectProfile, theFrame);
                theLastObjectFrame = time;
            }
        } catch (const osc::Exception&) {
            // An alive list longer than a bundle holds: the frame is dropped, not the process.
            qWarning() << "TUIOServer: frame" << theFrame << "does not fit into a bundle of" << theWriter.packetSize()
                       << "bytes; not sent";
        }
    }
    theChanged = false;
    ++theFrame;
}

} // namespace vorngestures
