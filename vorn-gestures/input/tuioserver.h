#pragma once

// The gestures app's TUIO resend sender: a TUIO 1.1 cursor source over OSC and UDP that passes the
// cursors received over TUIO on to another TUIO receiver. It keeps its own cursor table, numbers
// sessions and frames itself and sends one bundle sequence per committed frame. It has no lock of
// its own: its caller serialises every call.

#include "appkit/tuiosender/tuiobundlewriter.h"
#include "appkit/tuiosender/tuiocursormotion.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class UdpTransmitSocket;

namespace vorngestures {

class TUIOServer
{
public:
    // The room of one bundle, in bytes: at most the largest UDP payload.
    static constexpr int kMinimumBufferSize = vorntuio::TuioBundleWriter::kMinPacketSize;
    static constexpr int kMaximumBufferSize = vorntuio::TuioBundleWriter::kMaxPacketSize;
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
    int bufferSize() const { return theWriter.packetSize(); }
    int frame() const { return theFrame; }

private:
    struct Cursor
    {
        int sessionId = 0;
        int cursorId = 0;
        int frameStamp = 0;
        vorntuio::CursorMotion motion; // velocity per millisecond
        double lastUpdate = 0;
        double lastVelocityTime = 0;
    };

    double now() const;
    void beginBundle();
    void sendBundle();
    void sendEmptyBundle(const char* profile, int frame);
    static void quietly(const std::function<void()>& send);
    void setMessage(Cursor& cursor);
    void sendEmptyFrames();
    void sendFrame();

    const Clock theClock;
    vorntuio::TuioBundleWriter theWriter;
    std::unique_ptr<UdpTransmitSocket> theSocket;
    int theSession = 0;
    int theFrame = 0;
    QMap<int, Cursor> theCursors;
    double theLastCursorFrame = 0;
    double theLastObjectFrame = 0;
    bool theChanged = false;
};

} // namespace vorngestures
