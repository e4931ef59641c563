#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <thread>

class QuartzEvent;
class XConnection;

// Watches every client's pointer and key input as X's raw input events on the root window
// (XInput 2.2: XI_RawMotion, XI_RawButtonPress/Release, XI_RawKeyPress/Release), on a thread and
// X connection of its own, and hands each event to the sinks that want its type as the Quartz
// event a tap would see: mouse types by the buttons held (a motion with the left button down is
// LeftMouseDragged), wheel buttons as ScrollWheel (one line per click), keys with their Mac key
// code (the unshifted keysym of the key through InputSources and MacKeyTable; -1 when the table
// lacks it) in KeyboardEventKeycode, a modifier key as FlagsChanged, the modifier flags of the
// modifier keys held, and the pointer position. An event this process posted through XTest
// (PostedInput) carries this process in EventSourceUnixProcessID. The events are selected before
// start() returns. When the server goes away the thread logs it once and ends; alive() is then
// false.
class RawInputListener
{
public:
    class Sink
    {
    public:
        virtual ~Sink() = default;
        // QuartzEventTap::maskBit bits.
        virtual quint64 typeMask() const = 0;
        virtual bool isEnabled() const = 0;
        // On the listener's thread; must not block.
        virtual void deliver(const QuartzEvent& event) = 0;
    };

    explicit RawInputListener(const QByteArray& display);
    ~RawInputListener();

    RawInputListener(const RawInputListener&) = delete;
    RawInputListener& operator=(const RawInputListener&) = delete;

    // Connects and starts the thread; false, with the reason, without an X server with XInput 2.2.
    bool start(QString* reason);
    bool alive() const { return theAlive.load(); }

    // Once remove() has returned, the sink is called no more.
    void add(Sink* sink);
    void remove(Sink* sink);

private:
    class Worker;

    void stop();

    const QByteArray theDisplayName;
    std::unique_ptr<Worker> theWorker;
    std::thread theThread;
    std::atomic<bool> theAlive{false};
    std::atomic<bool> theStopping{false};
    int theWake = -1;
};
