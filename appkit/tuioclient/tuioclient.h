#pragma once

// A TUIO 1.1 client of the 2D cursor profile (/tuio/2Dcur): it receives OSC bundles over UDP on a
// port of every local address, keeps the live cursors of the source and reports each frame's
// changes to its listeners (TuioFrameReader: the frame order and the bounds).

#include "appkit/tuioclient/tuiocursor.h"
#include "appkit/tuioclient/tuiolistener.h"

#include <list>
#include <memory>
#include <string>

namespace TUIO {

class TuioClient
{
public:
    explicit TuioClient(int port = 3333);
    // Disconnects first.
    ~TuioClient();

    TuioClient(const TuioClient&) = delete;
    TuioClient& operator=(const TuioClient&) = delete;

    void addTuioListener(TuioListener* listener);
    void removeTuioListener(TuioListener* listener);
    void removeAllTuioListeners();

    // Opens the UDP port and receives on a thread of its own, without blocking the caller. Not
    // connected afterwards when the port cannot be opened (the reason in lastError()).
    void connect();
    void disconnect();
    bool isConnected() const;
    std::string lastError() const;

    int port() const { return thePort; }
    // Copies of the live cursors, in ascending session id.
    std::list<TuioCursor> getTuioCursors() const;

    class Receiver;

private:
    const int thePort;
    std::unique_ptr<Receiver> theReceiver;
};

} // namespace TUIO
