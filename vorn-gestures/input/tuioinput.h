#pragma once

// The gestures app's TUIO input as the shell starts and stops it: touch source 1 on the screen of
// "tuio display", the listener (with its resend sender), the client on "tuio client port" and the
// 16 ms frame timer. Nothing is opened while "receive touches from tuio" is off. Main thread.

#include "appkit/tuioclient/tuioclient.h"
#include "vorn-gestures/input/touchtuiolistener.h"

#include <QObject>
#include <QTimer>

#include <memory>

class TuioInput : public QObject
{
public:
    static constexpr int kFrameIntervalMs = 16;

    explicit TuioInput(QObject* parent = nullptr);
    ~TuioInput() override;

    // The shell's initializeTUIO: touch source 1, a new listener and timer, then startClient.
    void start();
    // The client on "tuio client port" with the listener, connected, and the timer running;
    // nothing while "receive touches from tuio" is off. Also when touch input comes back.
    void startClient();
    // While touch input is off: the client is disconnected and deleted, the timer stopped; the
    // listener stays for the next client.
    void dropClient();
    // The shell's deinitializeTUIO: the client is disconnected and deleted, the timer stopped, the
    // listener and its sender deleted.
    void stop();
    // Every 16 ms while running: the sender's frame.
    void timerFire();

    bool isRunning() const { return theClient != nullptr; }
    bool isTimerRunning() const { return theTimer && theTimer->isActive(); }
    QTimer* timer() const { return theTimer.get(); }
    TUIO::TuioClient* client() const { return theClient.get(); }
    TouchTUIOListener* listener() const { return theListener.get(); }

private:
    std::unique_ptr<TouchTUIOListener> theListener;
    std::unique_ptr<TUIO::TuioClient> theClient;
    std::unique_ptr<QTimer> theTimer;
};
