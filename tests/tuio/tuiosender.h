#pragma once

// A TUIO source in a test: OSC bundles of 2D cursor frames sent to a loopback port.

#include <QList>

#include <memory>

namespace tuiotest {

class TuioSender
{
public:
    struct Cursor
    {
        int session;
        float x;
        float y;
    };

    explicit TuioSender(int port);
    ~TuioSender();

    // One bundle: alive with the session ids, a set per cursor (session, x, y, no motion), fseq.
    void sendFrame(const QList<int>& alive, const QList<Cursor>& sets, int frame);

private:
    class Socket;
    std::unique_ptr<Socket> theSocket;
};

} // namespace tuiotest
