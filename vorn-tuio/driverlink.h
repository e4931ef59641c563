#pragma once

#include "vornpointerevent.h"

#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QThread>

#include <atomic>

namespace vorntuio {

class DriverLink;
class TuioCore;

// Receives the driver's records in the driver thread.
class HXThreadWorker : public QObject
{
    Q_OBJECT
public:
    explicit HXThreadWorker(DriverLink& link);

    bool event(QEvent* event) override;

public slots:
    void connectToVORNInVORNThread();

private:
    DriverLink& theLink;
};

// The TUIO app's connection to the driver: the library's callbacks hand each record to the
// driver thread, which keeps the connection state, registers the single instance, reloads the
// settings and translates the touches. The controller (the main widget) gets the connection's
// news by queued calls of its slots onVORNConnectionOpened, onVORNConnectionClosed,
// showSettingsWindow and connectToVORNInMainThread.
class DriverLink
{
public:
    explicit DriverLink(TuioCore& core);
    ~DriverLink();

    DriverLink(const DriverLink&) = delete;
    DriverLink& operator=(const DriverLink&) = delete;

    void setController(QObject* controller);
    // What "quit" is invoked on to end the app (the application object unless set).
    void setQuitTarget(QObject* target);

    // Starts the driver thread when the library's version is new enough; else shows the box of
    // an incompatible driver and returns false.
    bool startDriverThread();
    // Asks the controller to open the connection, unless it is up or an open was asked already
    // (the library then reconnects by itself).
    void connectToVORN();
    // Registers the configuration callback and opens the library.
    void openConnection();
    bool isVORNConnected() const { return theConnected; }
    // Lifts every contact, unregisters, turns mouse emulation back on (restoreMouse, unless the
    // gestures app runs), closes the library and stops the driver thread.
    void disconnectFromDriver(bool restoreMouse);

    void handleDriverEvent(const _PointerEvent& record);
    void onDriverConnected();
    void onDriverDisconnected();

    HXThreadWorker& worker() { return theWorker; }
    bool isThreadRunning() const { return theThread.isRunning(); }

    // The library's callbacks: they only post the record to the driver thread.
    static void configurationCallback(unsigned long context, _PointerEvent* record);
    static void digitiserCallback(unsigned long context, _PointerEvent* record);

    // How long the driver thread may take to stop before a note is logged.
    static constexpr int kThreadStopNoteMs = 1000;

private:
    void invokeController(const char* slot);
    void quitApplication();

    TuioCore& theCore;
    QRecursiveMutex& theMutex;
    QPointer<QObject> theController;
    QPointer<QObject> theQuitTarget;
    QThread theThread;
    HXThreadWorker theWorker;
    std::atomic<bool> theConnected{false};
    std::atomic<bool> theConnecting{false};
    bool theProgramRegistered = false;
    bool theDigitiserRegistered = false;
    bool theTouchLogged = false;
};

// The library's version text, read as Latin-1; always true.
bool HXGetVORNApiVersion(QString& out);

} // namespace vorntuio
