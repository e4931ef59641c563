#pragma once

// The gestures app's TUIO resend sender: a TUIO 1.1 cursor source over OSC and UDP that passes the
// cursors received over TUIO on to another TUIO receiver. It keeps its own cursor table, numbers
// sessions and frames itself and sends one bundle sequence per committed frame. It has no lock of
// its own: its caller serialises every call.

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class UdpTransmitSocket;
namespace osc {
class OutboundPacketStream;
}

namespace vorngestures {

class TUIOServer
{
public:
    // The room of one bundle, in bytes.
    static constexpr int kMinimumBufferSize = 576;
    static constexpr int kMaximumBufferSize = 65536;
    // A frame is split when this much or less room is left for the next cursor.
    static constexpr int kSplitRoom = 87;
    // A frame without change still goes out this often.
    static constexpr double kKeepAliveMs = 1000;

    // The wall clock in milliseconds.
    using Clock = std::function<double()>;

    // Resolves the host to IPv4 (0 when it does not resolve) and sends to it at the port; without a
    // socket (a warning) it stays inert. Sends an empty cursor frame and an empty object frame.
    TUIOServer(const QString& host, int port, int bufferSize = kMaximumBufferSize, Clock clock = Clock());
    // Sends an empty cursor frame and an empty object frame.
    ~TUIOServer();

    TUIOServer(const TUIOServer&) = delete;
    TUIOServer& operator=(const TUIOServer&) = delete;

    void addCursor(int cursorId, double x, double y);
    void updateCursor(int cursorId, double x, double y);
    void removeCursor(int cursorId);
    // Sends the frame: every cursor alive, a set message for each one added or moved in it; a
    // keep-alive after a second without one; then the frame number goes up.
    void commitFrame();

    bool isValid() const { return theSocket != nullptr; }
    int bufferSize() const { return theBufferSize; }
    int frame() const { return theFrame; }

private:
    struct Cursor
    {
        int sessionId = 0;
        int cursorId = 0;
        int frameStamp = 0;
        double x = 0, y = 0;
        double lastX = 0, lastY = 0;
        double velocityX = 0, velocityY = 0;
        double speed = 0;
        double lastSpeed = 0;
        double acceleration = 0;
        double lastUpdate = 0;
        double lastVelocityTime = 0;
    };

    double now() const;
    bool ready() const;
    void beginBundle();
    void sendBundle();
    void aliveMessage();
    void frameMessage(int frame);
    void setMessage(Cursor& cursor);
    void sendEmptyFrames();
    void sendFrame();

    const Clock theClock;
    const int theBufferSize;
    std::unique_ptr<UdpTransmitSocket> theSocket;
    std::unique_ptr<char[]> theBuffer;
    std::unique_ptr<osc::OutboundPacketStream> theStream;
    int theSession = 0;
    int theFrame = 0;
    QMap<int, Cursor> theCursors;
    double theLastCursorFrame = 0;
    double theLastObjectFrame = 0;
    bool theChanged = false;
};

} // namespace vorngestures
