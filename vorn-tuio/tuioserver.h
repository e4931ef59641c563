#pragma once

#include "appkit/tuiosender/tuiobundlewriter.h"
#include "appkit/tuiosender/tuiocursormotion.h"

#include <QByteArray>
#include <QMap>
#include <QPair>

#include <memory>

class UdpTransmitSocket;

namespace vorntuio {

// One live cursor of a TUIOServer.
struct CursorState
{
    qint32 sessionId = 0;
    int cursorId = 0;
    int frameStamp = 0; // frame number of the last add or update
    CursorMotion motion; // velocity per second, acceleration per second squared
    double time = 0, lastTime = 0; // ms of the last add or update, and of the last velocity computation
};

// The TUIO 1.1 2D cursor profile to one UDP target: each touching contact is a cursor, each
// frame goes out as OSC bundles of /tuio/2Dcur "alive", "set" and "fseq" messages, and an empty
// /tuio/2Dobj bundle goes out at construction, at destruction and about once a second.
// The caller serialises every call, construction and destruction included.
class TUIOServer
{
public:
    static constexpr int kMaxPacketSize = TuioBundleWriter::kMaxPacketSize;
    static constexpr int kMinPacketSize = TuioBundleWriter::kMinPacketSize;
    static constexpr int kDefaultPort = 3333;
    // A bundle with less room than one "set" and the "fseq" is closed and another one begun.
    static constexpr int kSplitMargin = TuioBundleWriter::kSplitMargin;

    // Opens the socket to the host's IPv4 address and port, then sends the empty cursor and
    // object bundles (frame -1). A host that does not resolve to IPv4 or a port outside 1..65535
    // writes "Failed to create OSC socket.  TUIOServer is not initialized!" to standard error and
    // leaves the server invalid: it keeps its cursors but never sends. packetSize is clamped to
    // kMinPacketSize..kMaxPacketSize.
    explicit TUIOServer(const QByteArray& host = "127.0.0.1", int port = kDefaultPort, int packetSize = kMaxPacketSize);
    // Sends the empty cursor and object bundles when valid.
    ~TUIOServer();

    TUIOServer(const TUIOServer&) = delete;
    TUIOServer& operator=(const TUIOServer&) = delete;

    bool isValid() const;

    // x and y are normalised, 0..1. Misuse (adding a known contact, moving or removing an
    // unknown one) writes one line to standard error and changes nothing.
    void addCursor(int deviceID, int cursorIndex, double x, double y);
    void updateCursor(int deviceID, int cursorIndex, double x, double y);
    void removeCursor(int deviceID, int cursorIndex);

    // Sends what the changes since the last commit require: the frame when something changed,
    // else a keep-alive a second after the last bundle; and the object bundle once a second.
    // A frame whose "alive" list alone fills a datagram is dropped with a line on standard error.
    void commitFrame();

    // How long without a bundle before the keep-alive, and between object bundles (1000 ms;
    // tests that count frames lengthen it while no server runs).
    static int theIdleBundleMs;

private:
    using ContactKey = QPair<int, int>; // device id, cursor index

    int nextCursorId() const;
    void beginCursorBundle();
    void appendSet(CursorState& cursor);
    void endCursorBundle();
    void sendChangedFrame();
    void sendEmptyBundle(const char* address, int frame);

    std::unique_ptr<UdpTransmitSocket> theSocket;
    std::unique_ptr<TuioBundleWriter> theWriter;
    int theSessionCounter = 0;
    int theFrame = 0;
    QMap<ContactKey, int> theContacts;
    QMap<int, CursorState> theCursors;
    bool theChanged = false;
    double theLastSendTime = 0;
    double theLastObjectTime = 0;
};

} // namespace vorntuio
