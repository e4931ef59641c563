#pragma once

// The gestures app's TUIO listener: every TUIO cursor becomes a contact of touch source 1, keyed by
// its cursor id; with resending, the cursor goes on to the resend sender too.

#include "appkit/tuioclient/tuiolistener.h"
#include "vorn-gestures/input/tuioserver.h"

#include <QRecursiveMutex>

#include <memory>

// Guards every use of the resend sender.
QRecursiveMutex& tuioMutex();

class TouchTUIOListener : public TUIO::TuioListener
{
public:
    // With resend, a sender to the host and port.
    TouchTUIOListener(bool resend, const char* host, int port);
    ~TouchTUIOListener() override;

    void addTuioObject(TUIO::TuioObject*) override {}
    void updateTuioObject(TUIO::TuioObject*) override {}
    void removeTuioObject(TUIO::TuioObject*) override {}
    void addTuioCursor(TUIO::TuioCursor* cursor) override;
    void updateTuioCursor(TUIO::TuioCursor* cursor) override;
    void removeTuioCursor(TUIO::TuioCursor* cursor) override;
    void refresh(TUIO::TuioTime) override {}

    // The sender's frame (every 16 ms, main thread).
    void commitTuioFrame();
    bool isResending() const { return theSender != nullptr; }

private:
    void report(TUIO::TuioCursor* cursor, int state);

    std::unique_ptr<vorngestures::TUIOServer> theSender;
};
